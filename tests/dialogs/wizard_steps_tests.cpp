// The wizard's rules without a window: its pages by kind and step, its buttons, its slider steps,
// where a resize puts things, where it opens, and the faces its font list takes.
#include <gtest/gtest.h>

#include <vector>

#include "dialogs/font_list.h"
#include "dialogs/slider_rule.h"
#include "dialogs/wizard_steps.h"
#include "host/registry_rules.h"

namespace {

constexpr int T = kWizardText, F = kWizardFill, S = kWizardShadow, R = kWizardRelief, D3 = kWizardSolid,
              X = kWizardCutOut, E = kWizardEdge, E2 = kWizardEdge2;

TEST(WizardSteps, EveryKindWalksItsPagesAndFinishesPastTheLast) {
    struct Case { int kind; std::vector<int> pages; } cases[] = {
        {0, {T, F, R, S}},  {1, {T, F, D3}},   {3, {T, F, X, S}},  {4, {T, F, E, S}},  {9, {T, F, E2, S}},
        {2, {T, F, S}},     {5, {T, F, S}},    {6, {T, F, S}},     {7, {T, F, S}},     {8, {T, F, S}},
        {10, {T, F, S}},
        // Kinds without a page of their own finish like the simple kind.
        {13, {T, F, S}},    {17, {T, F, S}},   {21, {T, F, S}},    {-1, {T, F, S}},    {100, {T, F, S}},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.pages.size());
        for (int step = 0; step < n; ++step) {
            const WizardStep s = WizardStepAt(c.kind, step);
            EXPECT_FALSE(s.past) << c.kind << " step " << step;
            EXPECT_EQ(s.page, c.pages[step]) << c.kind << " step " << step;
            EXPECT_EQ(s.last, step == n - 1) << c.kind << " step " << step;
            EXPECT_EQ(WString(WizardNextCaption(s.last)).str(), step == n - 1 ? u"完了(&N)>" : u"次へ(&N)>");
        }
        EXPECT_TRUE(WizardStepAt(c.kind, n).past) << c.kind;
        EXPECT_TRUE(WizardStepAt(c.kind, n + 5).past) << c.kind;
        EXPECT_EQ(WizardSequenceOf(c.kind).count, n) << c.kind;
    }
    // The kind may change between steps: the simple kind's third page is the shadow, the relief
    // kind's the relief page, with the shadow after it.
    EXPECT_EQ(WizardStepAt(2, 2).page, S);
    EXPECT_TRUE(WizardStepAt(2, 2).last);
    EXPECT_EQ(WizardStepAt(0, 2).page, R);
    EXPECT_FALSE(WizardStepAt(0, 2).last);
}

TEST(WizardSteps, BackWorksFromTheSecondStep) {
    struct Case { int step; bool back; } cases[] = {{-1, false}, {0, false}, {1, true}, {3, true}};
    for (const Case& c : cases) EXPECT_EQ(WizardBackEnabled(c.step), c.back) << c.step;
}

TEST(WizardSlider, StepsFromTheFieldHomeAndEndAreClampedIntoTheRange) {
    // The wizard's sliders step from the field's value, whatever the control shows (sliderPos 0).
    const SliderRule unit09{0, 9, 1, &kUnitSteps}, relief{1, 10, 1, &kUnitSteps}, view{0, 8, 1, &kUnitSteps};
    const SliderRule distance{10, 100, 1, &kCoarseSteps}, alpha{10, 255, 1, &kCoarseSteps};
    struct Case { const SliderRule* rule; int code, thumb, current; int expected; } cases[] = {
        {&unit09, kSliderLineDown, 0, 3, 4},     {&unit09, kSliderLineUp, 0, 3, 2},
        {&unit09, kSliderPageDown, 0, 3, 4},     {&unit09, kSliderPageUp, 0, 0, 0},
        {&unit09, kSliderTop, 0, 5, 0},          {&unit09, kSliderBottom, 0, 5, 9},
        {&relief, kSliderTop, 0, 5, 1},          {&relief, kSliderBottom, 0, 5, 10},
        {&distance, kSliderLineDown, 0, 50, 55}, {&distance, kSliderPageUp, 0, 50, 40},
        {&distance, kSliderPageDown, 0, 95, 100},
        // The transparency slider: End is 100 although the range goes to 255, Home 0 becomes 10.
        {&alpha, kSliderBottom, 0, 200, 100},    {&alpha, kSliderTop, 0, 200, 10},
        {&view, kSliderThumbTrack, 7, 2, 7},     {&view, kSliderThumbPosition, 12, 2, 8},
        {&view, kSliderThumbTrack, -3, 2, 0},
    };
    for (const Case& c : cases) {
        const std::optional<int> v = SliderTarget(*c.rule, c.code, c.thumb, 0, c.current);
        ASSERT_TRUE(v.has_value()) << "code " << c.code;
        EXPECT_EQ(*v, c.expected) << "code " << c.code << " from " << c.current;
    }
    // The end of a drag moves nothing.
    EXPECT_FALSE(SliderTarget(view, kSliderEndTrack, 5, 5, 2).has_value());
    // A width of 3.7 shows 3 and one line right stores 4.0; the ratio steps from itself.
    float width = 3.7f;
    EXPECT_EQ(SliderUnits(unit09, width), 3);
    EXPECT_TRUE(ApplySlider(unit09, kSliderLineDown, 0, 0, width));
    EXPECT_EQ(width, 4.0f);
    const SliderRule ratio{0, 10, 1, &kUnitSteps};
    int32_t r = 5;
    EXPECT_TRUE(ApplySlider(ratio, kSliderLineDown, 0, 9, r));
    EXPECT_EQ(r, 6);
}

TEST(WizardLayout, PreviewAndButtonsFollowTheClientArea) {
    const int heights[3] = {23, 23, 25};
    const WizardLayout l = LayoutWizard(700, 500, PageRect{10, 280, 560, 440}, heights);
    EXPECT_EQ(l.Preview, (PageRect{10, 280, 670, 452}));
    EXPECT_EQ(l.ButtonLeft[0], 8);
    EXPECT_EQ(l.ButtonLeft[1], 90);
    EXPECT_EQ(l.ButtonLeft[2], 180);
    EXPECT_EQ(l.ButtonTop[0], 500 - 23 - 16);
    EXPECT_EQ(l.ButtonTop[2], 500 - 25 - 16);
    // Smaller than the preview's corner: the preview keeps its corner and no size below zero.
    const WizardLayout tiny = LayoutWizard(20, 30, PageRect{10, 280, 560, 440}, heights);
    EXPECT_EQ(tiny.Preview, (PageRect{10, 280, 10, 280}));
}

TEST(WizardPosition, OffScreenOrAnotherScreenIsCentredAndNothingStoredKeepsTheDefault) {
    struct Case {
        bool hasScreen; int ssw, ssh; bool hasPosition; int x, y, w, h; bool moved; int ex, ey;
    } cases[] = {
        {true, 1920, 1080, true, 5000, 100, 640, 480, true, 640, 300},  // right of the screen
        {false, 0, 0, true, 5000, 100, 640, 480, true, 640, 300},       // no screen stored: the current one
        {true, 1920, 1080, true, 200, 150, 640, 480, true, 200, 150},   // where it was
        {false, 0, 0, true, 200, 150, 640, 480, true, 200, 150},
        {true, 1280, 1024, true, 200, 150, 640, 480, true, 640, 300},   // saved on another screen
        {true, 1920, 1080, true, -700, 150, 640, 480, true, 640, 300},  // too far left
        {true, 1920, 1080, true, 200, -479, 640, 480, true, 640, 300},  // too far up
        {true, 1920, 1080, false, 0, 0, 0, 0, false, 0, 0},             // no position: default placement
    };
    for (const Case& c : cases) {
        WizardRegistryState s;
        s.HasScreen = c.hasScreen;
        if (c.hasScreen) {
            s.ScreenW = c.ssw;
            s.ScreenH = c.ssh;
        }
        s.HasPosition = c.hasPosition;
        s.X = c.x;
        s.Y = c.y;
        s.W = c.w;
        s.H = c.h;
        int32_t x = -1, y = -1, w = -1, h = -1;
        ASSERT_EQ(PlanWizardPosition(s, 1920, 1080, x, y, w, h), c.moved) << c.x << "," << c.y;
        if (!c.moved) continue;
        EXPECT_EQ(x, c.ex) << c.x << "," << c.y;
        EXPECT_EQ(y, c.ey) << c.x << "," << c.y;
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

TEST(WizardFaces, EveryCharsetIsKeptButVerticalAndNonTrueTypeFacesAreNot) {
    struct Case { const char16_t* face; bool trueType; int charset; bool filtered, unfiltered; } cases[] = {
        {u"Arial", true, 0, true, true},        {u"Greek", true, 161, false, true},
        {u"Symbol", true, 2, false, true},      {u"@ＭＳ ゴシック", true, 128, false, false},
        {u"Raster", false, 0, false, false},    {u"ＭＳ ゴシック", true, 128, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeepListedFace(c.face, c.trueType, c.charset, true), c.filtered) << WString(c.face).ToUtf8();
        EXPECT_EQ(KeepListedFace(c.face, c.trueType, c.charset, false), c.unfiltered) << WString(c.face).ToUtf8();
    }
}

}  // namespace
