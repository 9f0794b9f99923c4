/*
 * Paints an owner-drawn button from a strip of frames and turns mouse and Space input into
 * WM_NOTIFY messages to the parent. InitSkin has to succeed before a face appears: it makes the
 * one-frame bitmap that each paint refills from the skin and copies to the screen through a memory
 * DC. Holding the mouse with AutoRepeat set runs two timers in turn, first the delay and then the
 * repeat. The parent may destroy the button while it handles a notice, so a handler that goes on
 * after SendNotify must check its result first.
 */
#include "controls/my_button_win.h"

#include <commctrl.h>

#include "controls/button_frames.h"
#include "framework/win/gdi.h"
#include "host/gdiplus_win.h"
#include "host/image_helpers.h"

using namespace Gdiplus::DllExports;

// DrawItem passes on the raw itemAction and itemState bits, so the build stops if these constants
// ever differ from the Windows ones.
static_assert(kItemDrawEntire == ODA_DRAWENTIRE && kItemSelect == ODA_SELECT && kItemFocus == ODA_FOCUS);
static_assert(kItemSelected == ODS_SELECTED && kItemDisabled == ODS_DISABLED);

BEGIN_MESSAGE_MAP(MyButton, CButton)
    ON_WM_MOUSEMOVE()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSELEAVE()
    ON_WM_TIMER()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

void DrawFocusMark(HDC dc, int w, int h) {
    RECT r{2, 2, w - 2, h - 2};
    if (r.right <= r.left || r.bottom <= r.top) return;
    // DrawFocusRect XORs a pattern that depends on the DC's text and background colours, so both
    // are set here instead of being inherited.
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    DrawFocusRect(dc, &r);
}

MyButton::~MyButton() = default;

int MyButton::InitSkin(int toggle) {
    if (!Skin || FrameBitmap) return 0;
    ToggleMode = toggle;
    const int w = ButtonFrameWidth(Skin->Width, toggle), h = Skin->Height;
    if (w <= 0 || h <= 0 || !GdiplusReady()) return 0;
    // The frame stays local until the drawing has worked; a failed call leaves FrameBitmap null,
    // and InitSkin can be tried again.
    auto frame = std::make_unique<Image32>(w, h);
    bool drawn = false;
    {
        WrappedBitmap target(*frame);
        GraphicsOn g(target.image());
        // The strip is wider than the target, so only its first frame lands in it.
        drawn = DrawImageAt(g.get(), *Skin, 0, 0);
    }
    if (!drawn) return 0;
    FrameBitmap = std::move(frame);
    SetWindowPos(nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 1;
}

void MyButton::SetCheck(int redraw) {
    Checked = 1;
    if (redraw) Refresh();
}

void MyButton::ClearCheck(int redraw) {
    Checked = 0;
    if (redraw) Refresh();
}

void MyButton::Refresh() {
    if (!FrameBitmap || !m_hWnd) return;
    // No erase is asked for, since the paint covers the whole face; UpdateWindow has it done
    // before Refresh returns.
    InvalidateRect(nullptr, FALSE);
    UpdateWindow();
}

void MyButton::DrawItem(DRAWITEMSTRUCT* dis) {
    if (dis->CtlType != ODT_BUTTON) return;
    const int frame = ChooseButtonFrame(dis->itemAction, dis->itemState, Checked, Hover, ToggleMode);
    RECT r{};
    GetWindowRect(&r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The face is composed off screen and copied in one go, so the background never flashes
    // between frames.
    MemoryDC memory(dis->hDC, w, h);
    if (!memory.ok()) return;
    PaintFrame(memory.dc(), frame);
    if ((dis->itemState & ODS_FOCUS) && !(dis->itemState & ODS_NOFOCUSRECT)) DrawFocusMark(memory.dc(), w, h);
    memory.CopyTo(dis->hDC);
}

void MyButton::PaintFrame(HDC dc, int frame) {
    GraphicsOn g(dc);
    if (!g.get()) return;
    GdipGraphicsClear(g.get(), BackgroundColor);
    if (!FrameBitmap) return;
    // Without this, the previous frame would show through the transparent parts of the new one. A
    // frame outside the strip leaves plain background.
    FrameBitmap->Clear(BackgroundColor);
    ExtractFrame(frame);
    DrawImageAt(g.get(), *FrameBitmap, 0, 0);
}

void MyButton::ExtractFrame(int frame) {
    if (!Skin || !FrameBitmap || !FrameInStrip(frame, ToggleMode)) return;
    const float w = float(FrameBitmap->Width), h = float(FrameBitmap->Height);
    WrappedBitmap target(*FrameBitmap);
    GraphicsOn g(target.image());
    // Frame n starts n frame widths into the strip: with 40-pixel frames, frame 2 is read from x =
    // 80.
    DrawImagePart(g.get(), *Skin, 0, 0, w, h, frame * w, 0, w, h);
}

void MyButton::OnMouseMove(UINT, POINT) {
    Hover = 1;
    InvalidateRect(nullptr, FALSE);
    // Leave tracking ends once WM_MOUSELEAVE has been sent, so every move arms it again; otherwise
    // Hover would stay set after a later exit.
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, 0};
    _TrackMouseEvent(&track);
    Default();
}

// Claims the erase as done, because DrawItem fills the background itself.
BOOL MyButton::OnEraseBkgnd(HDC) { return TRUE; }

void MyButton::OnLButtonDown(UINT, POINT) {
    // With the capture, the release arrives here even when the pointer has left the button.
    SetCapture();
    if (AutoRepeat) RepeatDelayTimer = static_cast<int>(SetTimer(kRepeatDelayTimerId, kRepeatDelayMs));
    Default();  // the pushed look and the focus
}

// A double click is a second press: its release notifies again.
void MyButton::OnLButtonDblClk(UINT, POINT) { SetCapture(); }

void MyButton::OnLButtonUp(UINT, POINT p) {
    ReleaseCapture();
    // Read before the timers are reset: a press held long enough to start repeating has already
    // sent its notices, so its release sends no click.
    const bool repeated = RepeatTimer != 0;
    if (RepeatDelayTimer) KillTimer(kRepeatDelayTimerId);
    if (RepeatTimer) KillTimer(kRepeatTimerId);
    RepeatDelayTimer = RepeatTimer = 0;
    RECT r{};
    GetWindowRect(&r);
    ScreenToClient(&r);
    const bool inside = PtInRect(&r, p) != FALSE;
    if (ToggleMode && !inside) Invalidate(TRUE);
    if (inside && !repeated && !SendNotify(NotifyCode)) return;  // the parent let go of the button
    Default();
}

void MyButton::OnMouseLeave() {
    Hover = 0;
    InvalidateRect(nullptr, FALSE);
    Default();
}

void MyButton::OnTimer(UINT_PTR id) {
    if (id == kRepeatDelayTimerId) {
        // The delay timer fires once and hands over to the faster one, so the first repeat notice
        // comes about 530 ms after the press.
        KillTimer(kRepeatDelayTimerId);
        RepeatDelayTimer = 0;
        RepeatTimer = static_cast<int>(SetTimer(kRepeatTimerId, kRepeatMs));
        // The subtraction from this tick is unsigned, so the elapsed time stays right when the
        // tick count wraps past zero.
        RepeatStartTick = GetTickCount();
        NotifyCode = 0;
    } else if (id == kRepeatTimerId) {
        // The elapsed time goes out with this tick only: a later click still carries NotifyCode.
        if (!SendNotify(static_cast<int>(GetTickCount() - RepeatStartTick))) return;
    }
    Default();
}

void MyButton::OnKeyDown(UINT key, UINT, UINT) {
    if (key != VK_SPACE) {
        Default();
        return;
    }
    // A held key keeps sending WM_KEYDOWN; the flag lets only the first one push the button.
    if (!spaceHeld_ && IsWindowEnabled()) {
        spaceHeld_ = 1;
        SendMessage(BM_SETSTATE, TRUE, 0);  // the pushed frame
    }
}

void MyButton::OnKeyUp(UINT key, UINT, UINT) {
    if (key != VK_SPACE) {
        Default();
        return;
    }
    if (!spaceHeld_) return;
    spaceHeld_ = 0;
    SendMessage(BM_SETSTATE, FALSE, 0);
    // Sent last, after the flag and the pushed look are reset, because the button may no longer
    // exist when this returns.
    SendNotify(NotifyCode);
}

void MyButton::OnKillFocus(HWND) {
    if (spaceHeld_) {
        spaceHeld_ = 0;  // the focus left while Space was held: no click
        SendMessage(BM_SETSTATE, FALSE, 0);
    }
    Default();
}

bool MyButton::SendNotify(int code) {
    HWND parent = GetParent();
    if (!parent) return true;
    // The flag is fetched before the send and outlives the object, so it is tested before m_hWnd,
    // which can be read only while the button still exists.
    const auto alive = AliveFlag();
    NMHDR hdr{m_hWnd, static_cast<UINT_PTR>(NotifyId), static_cast<UINT>(code)};
    ::SendMessageW(parent, WM_NOTIFY, static_cast<WPARAM>(NotifyId), reinterpret_cast<LPARAM>(&hdr));
    return *alive && m_hWnd;
}
