/*
 * Does the Win32 work behind the pages' shared controls. ButtonSwatch draws and owns a colour
 * button's bitmap, the only state kept here between calls. The other functions work on the
 * caller's field or window: a chosen colour or a scroll message changes the field and returns
 * true, and the caller acts on that result.
 */
#include "dialogs/page_controls_win.h"

#include <algorithm>

#include "dialogs/color_chooser_win.h"
#include "framework/image32.h"
#include "framework/win/dialog.h"
#include "framework/win/gdi.h"

ButtonSwatch::~ButtonSwatch() {
    if (bitmap_) DeleteObject(bitmap_);
}

void ButtonSwatch::Show(const CButton& button, COLORREF colour) {
    if (!button.m_hWnd) return;
    RECT r;
    ::GetWindowRect(button.m_hWnd, &r);
    // A 40 by 24 button gets a 32 by 16 picture.
    const int w = r.right - r.left - 8, h = r.bottom - r.top - 8;
    HBITMAP swatch = nullptr;
    if (w > 0 && h > 0) {
        const BITMAPINFO bi = TopDownDib(w, h, 32);
        void* bits = nullptr;
        swatch = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (swatch && bits) {
            // COLORREF has red in its low byte and the bitmap has blue there, so copying the
            // number directly would swap the two.
            const uint32_t pixel = PackBGRA(GetBValue(colour), GetGValue(colour), GetRValue(colour), 255);
            std::fill_n(static_cast<uint32_t*>(bits), static_cast<size_t>(w) * h, pixel);
        }
    }
    // The new bitmap goes on first, so Free finds that the button no longer shows the old one and
    // just deletes it. When no bitmap could be made, the button is left with none.
    button.SetBitmap(swatch);
    Free(button);
    bitmap_ = swatch;
}

void ButtonSwatch::Free(const CButton& button) {
    if (!bitmap_) return;
    if (button.m_hWnd && button.GetBitmap() == bitmap_) button.SetBitmap(nullptr);
    DeleteObject(bitmap_);
    bitmap_ = nullptr;
}

bool ChooseButtonColour(const LogoRecord* record, CDialog& page, const CButton& button, ButtonSwatch& swatch,
                        uint32_t& field) {
    // Choosing works on a copy, so cancelling leaves the field as it was.
    COLORREF colour = field;
    // Taken before the dialog runs, because the page may be destroyed meanwhile. The shared flag
    // outlives the page, and it must be tested before the field or button is touched.
    const std::shared_ptr<const bool> alive = page.AliveFlag();
    if (!ChooseColour(record, &page, colour) || !*alive) return false;
    field = colour;
    swatch.Show(button, colour);
    return true;
}

namespace {

template <class Field>
bool Apply(HWND bar, const SliderRule& rule, UINT code, UINT thumb, Field& field) {
    const int pos = bar ? static_cast<int>(::SendMessageW(bar, TBM_GETPOS, 0, 0)) : 0;
    // The message carries the thumb in 16 bits.
    const int thumbPos = static_cast<short>(static_cast<WORD>(thumb));
    if (!ApplySlider(rule, static_cast<int>(code), thumbPos, pos, field)) return false;
    // TBM_SETPOS sends no WM_HSCROLL, so moving the bar here does not re-enter the handler. An
    // unchanged field has already returned, leaving the bar where it is.
    if (rule.steps && bar) {
        const int shown = SliderUnits(rule, field);
        if (shown != pos) ::SendMessageW(bar, TBM_SETPOS, TRUE, shown);
    }
    return true;
}

// ApplySlider receives the raw scroll code, so these constants have to equal the trackbar's own.
static_assert(kSliderLineUp == TB_LINEUP && kSliderLineDown == TB_LINEDOWN && kSliderPageUp == TB_PAGEUP &&
              kSliderPageDown == TB_PAGEDOWN && kSliderThumbPosition == TB_THUMBPOSITION &&
              kSliderThumbTrack == TB_THUMBTRACK && kSliderTop == TB_TOP && kSliderBottom == TB_BOTTOM &&
              kSliderEndTrack == TB_ENDTRACK, "the slider rule's codes are the trackbar's");

}  // namespace

void RegisterPageControls() {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
}

bool ApplySliderScroll(HWND bar, const SliderRule& rule, UINT code, UINT thumb, int32_t& field) {
    return Apply(bar, rule, code, thumb, field);
}

bool ApplySliderScroll(HWND bar, const SliderRule& rule, UINT code, UINT thumb, float& field) {
    return Apply(bar, rule, code, thumb, field);
}

// Only classifies the key; swallowing it or moving the focus is the caller's job. Messages other
// than these key presses pass on.
PageKey PageKeyOf(const MSG& msg, bool enterPasses, bool altE) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) return PageKey::Swallow;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) return enterPasses ? PageKey::PassOn : PageKey::Swallow;
    // With Alt held, a key press arrives as WM_SYSKEYDOWN, so an E typed without Alt still reaches
    // the control.
    if (altE && msg.message == WM_SYSKEYDOWN && (msg.wParam == 69 || msg.wParam == 101)) return PageKey::KindCombo;
    return PageKey::PassOn;
}

void FocusKindCombo(const CWnd& kindCombo) {
    // Hidden or disabled, the list would take the keys unseen and change the listed kind.
    HWND kind = kindCombo.m_hWnd;
    if (kind && ::IsWindowVisible(kind) && ::IsWindowEnabled(kind)) ::SetFocus(kind);
}
