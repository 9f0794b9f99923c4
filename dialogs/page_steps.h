// The main dialog's page sequence: which of its eleven pages each logo kind shows at each of the
// three steps, and the state of its back and next buttons. Pure tables.
#pragma once
#include <cstdint>

#include "framework/wstring.h"

// The pages in the order the dialog keeps them.
enum PageIndex {
    kTextPage, kColourPage, kShadowPage, kSolidPage, kReliefPage, kCutOutPage, kEdgePage, kEdge2Page,
    kRockPage, kMetalPage, kEmbossPage, kPageCount
};
constexpr uint32_t PageBit(int page) { return 1u << page; }

struct PageSteps {
    bool known = false;       // kinds without a sequence change nothing
    uint32_t neverShown = 0;  // pages hidden at every step
    bool shadowEnabled = true;
    uint32_t step[3] = {0, 0, 0};  // pages shown at steps 0, 1, 2
};
PageSteps PageStepsOf(int kind);

struct StepButtons {
    bool back = false, next = false;
};
// Next at step 1, and at step 0 once there is a text; back at steps 1 and 2.
StepButtons StepButtonsAt(int step, bool textEmpty);

// An edit's number as the dialog stores it: the text read as a decimal integer (0 when it is not a
// number), then clamped to [lo, hi].
int ClampedEditNumber(const WString& text, int lo, int hi);
