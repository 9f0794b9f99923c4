// The detailed-settings wizard's rules that need no window: which page each logo kind shows at
// each step, the Next button's caption, the Back button's state, and where a resize puts the
// preview and the three buttons.
#pragma once
#include "dialogs/text_page.h"
#include "framework/wstring.h"

// The pages in the order the wizard makes them.
enum WizardPageIndex {
    kWizardText, kWizardShadow, kWizardFill, kWizardRelief, kWizardEdge, kWizardEdge2, kWizardSolid,
    kWizardCutOut, kWizardPageCount
};

// The pages of a kind, in the order Next walks them.
struct WizardSequence {
    int count = 0;
    int pages[4] = {-1, -1, -1, -1};
};
// Every kind has one: a kind without its own page (simple, rock, the old metals, emboss, metal, and
// any kind a stored logo may carry) walks text, fill and shadow, so it can always finish.
WizardSequence WizardSequenceOf(int kind);

// What a step of a kind shows. `past` when the step lies beyond the last page (the wizard then
// finishes); otherwise `page` is shown and `last` tells whether Next finishes from it.
struct WizardStep {
    bool past = false;
    int page = -1;
    bool last = false;
};
WizardStep WizardStepAt(int kind, int step);

// "完了(&N)>" on the last page, "次へ(&N)>" before it.
const char16* WizardNextCaption(bool last);
// Back works from the second step on; Next always works.
bool WizardBackEnabled(int step);

// Page size and the smallest window, in pixels whatever the screen's DPI.
constexpr int kWizardPageWidth = 400, kWizardPageHeight = 250;
constexpr int kWizardMinWidth = 626, kWizardMinHeight = 426;

// Where a client area of cx x cy puts the preview (its top-left corner kept) and the Back, Next
// and Cancel buttons (their sizes kept, tops given). The preview is never of negative size.
struct WizardLayout {
    PageRect Preview;
    int ButtonLeft[3] = {8, 90, 180};  // Back, Next, Cancel
    int ButtonTop[3] = {0, 0, 0};
};
WizardLayout LayoutWizard(int cx, int cy, const PageRect& preview, const int buttonHeights[3]);
