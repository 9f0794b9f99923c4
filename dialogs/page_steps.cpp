/*
 * Builds page sets as bit masks, one bit per page. PageStepsOf picks a kind's own page and its
 * step 1 page, and Sequence derives the three steps and the hidden set from them. The button and
 * number helpers keep no state.
 */
#include "dialogs/page_steps.h"

#include <algorithm>

#include "host/settings.h"

namespace {

constexpr uint32_t kText = PageBit(kTextPage), kColour = PageBit(kColourPage), kShadow = PageBit(kShadowPage),
                   kSolid = PageBit(kSolidPage), kRelief = PageBit(kReliefPage), kCutOut = PageBit(kCutOutPage),
                   kEdge = PageBit(kEdgePage), kEdge2 = PageBit(kEdge2Page), kRock = PageBit(kRockPage),
                   kMetal = PageBit(kMetalPage), kEmboss = PageBit(kEmbossPage);
constexpr uint32_t kOwnPages = kSolid | kRelief | kCutOut | kEdge | kEdge2 | kRock | kMetal | kEmboss;

// A kind whose step 2 shows its own page beside the shadow page (or the shadow page alone).
PageSteps Sequence(uint32_t own, uint32_t stepOne = kColour, bool shadowEnabled = true) {
    PageSteps s;
    s.known = true;
    // The pages of other kinds, plus whichever of colour, rock and metal is not used. Kind 0 hides
    // rock and metal but keeps colour; kind 5 hides colour and metal.
    s.neverShown = (kOwnPages & ~own) | ((kColour | kRock | kMetal) & ~stepOne & ~own);
    s.shadowEnabled = shadowEnabled;
    s.step[0] = kText;
    s.step[1] = stepOne;
    // A page already shown at step 1 is not repeated: kind 5 has rock at step 1 and the shadow
    // page alone at step 2, while kind 3 has shadow and cut-out together.
    s.step[2] = kShadow | (own & ~stepOne);
    return s;
}

}  // namespace

PageSteps PageStepsOf(int kind) {
    switch (kind) {
    case 0: return Sequence(kRelief);
    case 1: return Sequence(kSolid, kColour, false);
    case 2: case 13: case 21: return Sequence(0);
    case 3: return Sequence(kCutOut);
    case 4: return Sequence(kEdge);
    case 5: return Sequence(kRock, kRock);
    case 8: return Sequence(kEmboss);
    case 9: return Sequence(kEdge2);
    case 10: return Sequence(kMetal, kMetal);
    default: return PageSteps();
    }
}

StepButtons StepButtonsAt(int step, bool textEmpty) {
    StepButtons b;
    if (step == 0) b.next = !textEmpty;
    if (step == 1) b.next = true;
    b.back = step == 1 || step == 2;
    return b;
}

int ClampedEditNumber(const WString& text, int lo, int hi) {
    const int32_t v = ParseProfileInt(text);
    // If lo were above hi, lo would win, as the outer max is applied last.
    return std::max(lo, std::min(hi, static_cast<int>(v)));
}
