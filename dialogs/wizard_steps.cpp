#include "dialogs/wizard_steps.h"

#include <algorithm>

WizardSequence WizardSequenceOf(int kind) {
    int third = -1;
    bool shadow = true;
    switch (kind) {
    case 0: third = kWizardRelief; break;
    case 1: third = kWizardSolid; shadow = false; break;  // the solid kind casts no shadow of its own
    case 3: third = kWizardCutOut; break;
    case 4: third = kWizardEdge; break;
    case 9: third = kWizardEdge2; break;
    default: break;
    }
    WizardSequence s;
    s.pages[s.count++] = kWizardText;
    s.pages[s.count++] = kWizardFill;
    if (third >= 0) s.pages[s.count++] = third;
    if (shadow) s.pages[s.count++] = kWizardShadow;
    return s;
}

WizardStep WizardStepAt(int kind, int step) {
    const WizardSequence s = WizardSequenceOf(kind);
    WizardStep result;
    if (step < 0) step = 0;
    if (step >= s.count) {
        result.past = true;
        return result;
    }
    result.page = s.pages[step];
    result.last = step == s.count - 1;
    return result;
}

const char16* WizardNextCaption(bool last) { return last ? u"完了(&N)>" : u"次へ(&N)>"; }

bool WizardBackEnabled(int step) { return step > 0; }

WizardLayout LayoutWizard(int cx, int cy, const PageRect& preview, const int buttonHeights[3]) {
    WizardLayout l;
    l.Preview.left = preview.left;
    l.Preview.top = preview.top;
    l.Preview.right = std::max(preview.left, cx - 30);
    l.Preview.bottom = std::max(preview.top, cy - 48);
    for (int i = 0; i < 3; ++i) l.ButtonTop[i] = cy - buttonHeights[i] - 16;
    return l;
}
