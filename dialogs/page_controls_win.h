// What every page of the property dialogs does the same way: the colour swatch on a colour
// button, a colour button's click, a trackbar's WM_HSCROLL and the keys a page keeps from its
// dialog. The option pages get them through PresetPage (dialogs/preset_page_win.h); the wizard's
// pages, which are no PresetPage, call these directly.
#pragma once
#include <windows.h>

#include <cstdint>

#include "dialogs/slider_rule.h"
#include "framework/win/controls.h"

struct LogoRecord;
class CDialog;

// The bitmap a colour button shows: the colour filling a picture 8 pixels narrower and lower than
// the button's window (none when the button is 8 pixels or smaller). Each Show deletes the bitmap
// it replaces; Free (or the destructor) deletes the last. A page keeps one per colour button and
// frees it in WM_DESTROY, while the button still exists.
//     ButtonSwatch ShadowSwatch;  ...  ShadowSwatch.Show(ColourButton, Owner->Param.ShadowColor);
class ButtonSwatch {
public:
    ButtonSwatch() = default;
    ~ButtonSwatch();
    ButtonSwatch(const ButtonSwatch&) = delete;
    ButtonSwatch& operator=(const ButtonSwatch&) = delete;

    void Show(const CButton& button, COLORREF colour);
    // Takes the bitmap off the button (when it still shows it) and deletes it.
    void Free(const CButton& button);
    HBITMAP Bitmap() const { return bitmap_; }

private:
    HBITMAP bitmap_ = nullptr;
};

// A colour button's click: asks for a colour starting from `field` through ChooseColour
// (dialogs/color_chooser_win.h: the host's chooser when `record` has one, else the standard
// dialog over `page`). When one is chosen and the page is still there, it is stored in `field`
// and shown on the button; true then, and the caller updates its preview (force 0 on the option
// pages). A page whose colour buttons ignore a host's chooser passes no record.
bool ChooseButtonColour(const LogoRecord* record, CDialog& page, const CButton& button, ButtonSwatch& swatch,
                        uint32_t& field);

// Registers the common-control classes the pages' templates use (trackbars: ICC_BAR_CLASSES).
// Called before the first page of a dialog is made; repeated calls are harmless.
void RegisterPageControls();

// A trackbar's WM_HSCROLL on a page: applies the rule (dialogs/slider_rule.h) to `field` with the
// bar's own position; true when the field changed (the caller then updates its preview). A
// stepping rule also puts the bar on the stored value. The caller ends with Default().
bool ApplySliderScroll(HWND bar, const SliderRule& rule, UINT code, UINT thumb, int32_t& field);
bool ApplySliderScroll(HWND bar, const SliderRule& rule, UINT code, UINT thumb, float& field);

// The keys a page keeps from the dialog that holds it, in its PreTranslateMessage: Enter and Esc
// would end a dialog, so they are swallowed (a page may let Enter through to a multi-line edit);
// Alt+E goes to the kind combo box.
enum class PageKey { PassOn, Swallow, KindCombo };
PageKey PageKeyOf(const MSG& msg, bool enterPasses = false, bool altE = true);
// Alt+E's target: gives the focus to the main dialog's kind combo box (11057) while it is shown
// and enabled, else leaves the focus where it is. Every Alt+E, the main dialog's too, comes here.
void FocusKindCombo(const CWnd& kindCombo);
