/*
 * Keys, colour picks and slider moves of the option pages pass through here on their way to the
 * main dialog. Each control handler changes one parameter field and, when something changed, asks
 * the main dialog for a preview. Both slider overloads share one template, so int and float fields
 * follow the same path.
 */
#include "dialogs/preset_page_win.h"

#include "dialogs/preset_dlg_win.h"

BOOL PresetPage::PageKeys(const MSG& msg, bool enterPasses) {
    switch (PageKeyOf(msg, enterPasses)) {
    case PageKey::PassOn:
        return FALSE;
    case PageKey::KindCombo:
        if (!Owner) return FALSE;
        FocusKindCombo(Owner->KindCombo);
        return TRUE;
    case PageKey::Swallow:
        return TRUE;
    }
    return FALSE;
}

BOOL PresetPage::PreTranslateMessage(MSG* msg) {
    if (PageKeys(*msg)) return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

void PresetPage::OnColourButton(const CButton& button, ButtonSwatch& swatch, uint32_t& field) {
    if (!Owner) return;
    if (ChooseButtonColour(Owner->HostRecord, *this, button, swatch, field)) Owner->UpdatePreview(0);
}

namespace {

template <class Field>
bool PageSlider(PresetDlg* owner, HWND bar, const SliderRule& rule, UINT code, UINT thumb, Field& field) {
    // Without a main dialog the field stays untouched, since the owner is tested before the scroll
    // is applied.
    const bool changed = owner && ApplySliderScroll(bar, rule, code, thumb, field);
    if (changed) owner->UpdatePreview(1);
    return changed;
}

}  // namespace

bool PresetPage::OnPageSlider(HWND bar, const SliderRule& rule, UINT code, UINT thumb, int32_t& field) {
    const bool changed = PageSlider(Owner, bar, rule, code, thumb, field);
    Default();
    return changed;
}

bool PresetPage::OnPageSlider(HWND bar, const SliderRule& rule, UINT code, UINT thumb, float& field) {
    const bool changed = PageSlider(Owner, bar, rule, code, thumb, field);
    Default();
    return changed;
}

void PresetPage::EnableItems(std::initializer_list<int> ids, bool enable) {
    // An id the template does not contain is skipped, so a list may name controls that a page
    // lacks.
    for (int id : ids)
        if (HWND item = GetDlgItem(id)) ::EnableWindow(item, enable ? TRUE : FALSE);
}
