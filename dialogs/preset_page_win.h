// A page of the main dialog: a child dialog on one of its templates whose controls edit the main
// dialog's parameters and show them again when a preset is applied.
//
// What every page shares lives here once:
// - A page never ends itself: OnOK and OnCancel do nothing (the framework's EndDialog would
//   destroy a modeless page).
// - PreTranslateMessage swallows Enter and Esc and gives Alt+E to the main dialog's kind combo
//   box; a page that needs more calls PageKeys first or overrides it and ends with CDialog's.
// - OnColourButton and OnPageSlider: a colour button's click and a trackbar's WM_HSCROLL as every
//   option page handles them (dialogs/page_controls_win.h), each followed by the main dialog's
//   preview update with the Parts' force.
#pragma once
#include <initializer_list>

#include "dialogs/page_controls_win.h"
#include "framework/win/dialog.h"

class PresetDlg;

class PresetPage : public CDialog {
public:
    PresetPage(UINT templateId, PresetDlg* owner) : CDialog(templateId, nullptr), Owner(owner) {}
    // Shows the parameters' values again.
    virtual void Refresh() {}
    // Enables or disables the page's controls (the shadow page, for kinds without a shadow).
    virtual void EnablePage(int) {}

protected:
    void OnOK() override {}
    void OnCancel() override {}
    BOOL PreTranslateMessage(MSG* msg) override;
    // Enter and Esc swallowed, Alt+E to the kind combo box: TRUE when the message was taken.
    BOOL PageKeys(const MSG& msg, bool enterPasses = false);

    // A colour button: chosen, stored, shown on the button, then a preview update with force 0.
    void OnColourButton(const CButton& button, ButtonSwatch& swatch, uint32_t& field);
    // A slider's WM_HSCROLL: stored when it changed, then a preview update with force 1; always
    // followed by the default processing. True when the field changed.
    bool OnPageSlider(HWND bar, const SliderRule& rule, UINT code, UINT thumb, int32_t& field);
    bool OnPageSlider(HWND bar, const SliderRule& rule, UINT code, UINT thumb, float& field);
    // Enables or greys the page's controls of these ids.
    void EnableItems(std::initializer_list<int> ids, bool enable);

    PresetDlg* Owner;
};
