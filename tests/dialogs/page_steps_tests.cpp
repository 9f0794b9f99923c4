// The main dialog's page sequences by kind, its step buttons and its number edits.
#include <gtest/gtest.h>

#include "dialogs/page_steps.h"

namespace {

// One bit per page lets a step's pages be compared as a single set.
constexpr uint32_t T = PageBit(kTextPage), C = PageBit(kColourPage), S = PageBit(kShadowPage),
                   D3 = PageBit(kSolidPage), R = PageBit(kReliefPage), X = PageBit(kCutOutPage),
                   E = PageBit(kEdgePage), E2 = PageBit(kEdge2Page), K = PageBit(kRockPage), M = PageBit(kMetalPage),
                   B = PageBit(kEmbossPage);
// The lowest kPageCount bits; the shift is defined only while kPageCount is below 32.
constexpr uint32_t All = (1u << kPageCount) - 1;

TEST(PageSteps, EveryKindShowsItsPagesAtEachStep) {
    // Kind 1 is the one row that shows the shadow page while shadowEnabled is false, so the flag
    // can't be derived from the page set.
    struct Case { int kind; uint32_t step1, step2; bool shadow; } cases[] = {
        {0, C, S | R, true},   {1, C, D3 | S, false}, {2, C, S, true},      {3, C, X | S, true},
        {4, C, E | S, true},   {5, K, S, true},       {8, C, S | B, true},  {9, C, E2 | S, true},
        {10, M, S, true},      {13, C, S, true},      {21, C, S, true},
    };
    for (const Case& c : cases) {
        const PageSteps s = PageStepsOf(c.kind);
        ASSERT_TRUE(s.known) << c.kind;
        EXPECT_EQ(s.step[0], T) << c.kind;
        EXPECT_EQ(s.step[1], c.step1) << c.kind;
        EXPECT_EQ(s.step[2], c.step2) << c.kind;
        EXPECT_EQ(s.shadowEnabled, c.shadow) << c.kind;
        // Every page is either used at some step or hidden at every step, never both.
        const uint32_t used = s.step[0] | s.step[1] | s.step[2];
        EXPECT_EQ(used & s.neverShown, 0u) << c.kind;
        EXPECT_EQ(used | s.neverShown, All) << c.kind;
    }
    // Numbers in the gaps between known kinds must be refused as well as those outside the range.
    for (int kind : {6, 7, 11, 12, 14, 17, 20, 22, 100, -1}) EXPECT_FALSE(PageStepsOf(kind).known) << kind;
}

TEST(StepButtons, NextNeedsATextAtTheFirstStepAndBackComesAfterIt) {
    // An empty text matters only at step 0: step 1 still offers next with one. Steps 3 and -1
    // don't exist and enable neither button.
    struct Case { int step; bool empty, back, next; } cases[] = {
        {0, false, false, true}, {0, true, false, false}, {1, true, true, true},
        {2, false, true, false}, {3, false, false, false}, {-1, false, false, false},
    };
    for (const Case& c : cases) {
        const StepButtons b = StepButtonsAt(c.step, c.empty);
        EXPECT_EQ(b.back, c.back) << c.step;
        EXPECT_EQ(b.next, c.next) << c.step;
    }
}

TEST(ClampedEditNumber, NumbersThatAreNotNumbersCountAsZeroThenClamp) {
    // Parsing comes before clamping: "abc" counts as 0 and is raised to 10, " 42x" skips the space
    // and stops at the x, and the eleven-digit number must end at the upper limit, not wrap round.
    EXPECT_EQ(ClampedEditNumber(u"500", 10, 200), 200);
    EXPECT_EQ(ClampedEditNumber(u"abc", 10, 200), 10);
    EXPECT_EQ(ClampedEditNumber(u"-5", 0, 100), 0);
    EXPECT_EQ(ClampedEditNumber(u" 42x", 0, 100), 42);
    EXPECT_EQ(ClampedEditNumber(u"99999999999", 10, 200), 200);
}

}  // namespace
