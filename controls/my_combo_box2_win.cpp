/*
 * Implements a drop-down choice box and its popup list, two windows working on one state. The
 * popup reads the rows and moves First and Highlight directly through Box, while a picked row
 * comes back as a WM_NOTIFY that the box's OnNotify turns into Pick. The popup window is made at
 * the first opening and afterwards only hidden and shown. It is set up not to take activation, so
 * the focus stays with the box, which handles the keys and the wheel and repaints the list.
 */
#include "controls/my_combo_box2_win.h"

#include <commctrl.h>

#include "controls/control_window_win.h"
#include "controls/font_sample_win.h"
#include "framework/win/gdi.h"
#include "host/gdiplus_win.h"

using namespace Gdiplus::DllExports;

namespace {

constexpr UINT_PTR kRepeatDelayTimer = 1, kRepeatTimer = 2;
constexpr uint32_t kRowBack = 0xFFFFFFFFu, kRowInk = 0xFF000000u;
constexpr uint32_t kHighlightBack = 0xFF3399FFu, kHighlightInk = 0xFFFFFFFFu;
constexpr uint32_t kFrame = 0xFF808080u, kBarBack = 0xFFEFEFEFu, kBarPart = 0xFFC8C8C8u;

void DrawLabel(Gdiplus::GpGraphics* g, const WString& text, uint32_t color, float y, float height) {
    QxMyFontData request;
    request.Text = text;
    request.FaceName = MyComboBox2::FaceName();
    // The text takes 70% of the row, cut to whole pixels: a row of 24 gives 16.8, so 16.
    request.Size = static_cast<int>(height * 0.7f);
    request.Color = color;
    // The width of 10000 keeps the text box from cutting long labels; the surface's edge does
    // that. It also means that only vertical centring makes sense here.
    request.LayoutRect = TextBox{4, y, 10000, height};
    request.CenterFlags = kCenterVertically;
    DrawTextRequest(g, request);
}

// A thumb picture: 3-row caps at both ends, its middle rows tiled between them.
void DrawThumb(Gdiplus::GpGraphics* g, const Image32& thumb, float x, int top, int width, int length) {
    const int cap = 3, h = thumb.Height;
    // A picture of 6 rows or fewer has no middle to tile, so it is stretched whole.
    if (h <= 2 * cap || length <= 0) {
        DrawImageRect(g, thumb, x, float(top), float(width), float(length));
        return;
    }
    const int middle = h - 2 * cap;
    for (int y = top + cap; y < top + length - cap; y += middle) {
        // The last tile is cut to fit. With a picture 20 high and a thumb 40 long, the 34 rows
        // between the caps are filled by pieces of 14, 14 and 6.
        const int piece = std::min(middle, top + length - cap - y);
        DrawImagePart(g, thumb, x, float(y), float(width), float(piece), 0, float(cap), float(thumb.Width), float(piece));
    }
    DrawImagePart(g, thumb, x, float(top), float(width), float(cap), 0, 0, float(thumb.Width), float(cap));
    DrawImagePart(g, thumb, x, float(top + length - cap), float(width), float(cap), 0, float(h - cap),
                  float(thumb.Width), float(cap));
}

}  // namespace

// ---- The popup list ----

BEGIN_MESSAGE_MAP(MyComboBox2Popup, CWnd)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    {WM_MOUSEACTIVATE, 0, 0, 0, &msgmap::SetCursor<&ThisClass::OnMouseActivate>},
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

MyComboBox2Popup::~MyComboBox2Popup() {
    if (m_hWnd) DestroyWindow();
}

int MyComboBox2Popup::Create(HWND owner) {
    const wchar_t* cls = RegisterWindowClass(L"VelmoraCombo2List", CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW),
                                             static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    // Only a starting size: OpenPopup sets the place and size on each opening.
    const RECT r{0, 0, kCombo2PopupWidth, RowHeight};
    return cls && CreateEx(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST, cls, L"", WS_POPUP | WS_BORDER, r,
                           owner, 0)
               ? 1
               : 0;
}

// The bar takes width only when there are more rows than fit. Painting and hit testing both
// subtract this value, so they agree on where the list ends.
int MyComboBox2Popup::BarWidth() const { return Box.GetCount() > kCombo2VisibleRows ? kCombo2BarWidth : 0; }

Combo2Bar MyComboBox2Popup::Bar() const {
    RECT c{};
    GetClientRect(&c);
    // Worked out afresh from First and the row count on each call, so there is no stored bar
    // layout to keep in step with scrolling.
    return LayoutCombo2Bar(c.bottom, kCombo2BarWidth, Box.First, Box.GetCount());
}

int MyComboBox2Popup::RowAt(POINT p) const {
    RECT c{};
    GetClientRect(&c);
    // Under mouse capture points can lie outside the window, even at negative coordinates; these
    // and the bar's column belong to no row.
    if (p.x < 0 || p.x >= c.right - BarWidth() || p.y < 0 || p.y >= c.bottom || RowHeight <= 0) return -1;
    // With First 5 and rows 24 high, y = 50 is two rows down, so row 7.
    const int row = Box.First + p.y / RowHeight;
    return row < Box.GetCount() ? row : -1;
}

// OnPaint covers the whole client area from a memory surface; erasing first would only add
// flicker.
BOOL MyComboBox2Popup::OnEraseBkgnd(HDC) { return TRUE; }

void MyComboBox2Popup::OnPaint() {
    PaintDC paint(m_hWnd);
    RECT c{};
    GetClientRect(&c);
    MemoryDC memory(paint.dc(), c.right, c.bottom);
    if (!memory.ok()) return;
    {
        // The inner block ends the GDI+ graphics before the surface is copied to the window with
        // GDI.
        GraphicsOn graphics(memory.dc());
        Gdiplus::GpGraphics* g = graphics.get();
        if (g) {
            GdipGraphicsClear(g, kRowBack);
            GdipSetTextRenderingHint(g, Gdiplus::TextRenderingHintAntiAlias);
            const int listWidth = c.right - BarWidth();
            for (int i = 0; i < Combo2ShownRows(Box.GetCount()); ++i) {
                const int row = Box.First + i;
                if (row >= Box.GetCount()) break;
                const bool hot = row == Box.Highlight;
                const float y = float(i * RowHeight);
                if (hot) FillRectArgb(g, kHighlightBack, 0, y, float(listWidth), float(RowHeight));
                DrawLabel(g, Box.Items[size_t(row)]->Label, hot ? kHighlightInk : kRowInk, y, float(RowHeight));
            }
            // Painted after the rows, so that the bar covers any label that ran on past the list's
            // width.
            if (BarWidth()) {
                const Combo2Bar bar = Bar();
                const float x = float(listWidth), w = float(kCombo2BarWidth);
                FillRectArgb(g, kBarBack, x, 0, w, float(bar.height));
                if (Box.UpArrow) DrawImageRect(g, *Box.UpArrow, x, 0, w, float(bar.arrow));
                else DrawRectArgb(g, kFrame, x, 0, w - 1, float(bar.arrow - 1));
                if (Box.DownArrow) DrawImageRect(g, *Box.DownArrow, x, float(bar.height - bar.arrow), w, float(bar.arrow));
                else DrawRectArgb(g, kFrame, x, float(bar.height - bar.arrow), w - 1, float(bar.arrow - 1));
                if (Box.Thumb) DrawThumb(g, *Box.Thumb, x, bar.thumbTop, kCombo2BarWidth, bar.thumbLength);
                else FillRectArgb(g, kBarPart, x + 2, float(bar.thumbTop), w - 4, float(bar.thumbLength));
            }
        }
    }
    memory.CopyTo(paint.dc());
}

// Clicks on the list leave the focus with the box.
int MyComboBox2Popup::OnMouseActivate(HWND, UINT, UINT) { return MA_NOACTIVATE; }

void MyComboBox2Popup::OnMouseMove(UINT flags, POINT p) {
    if (HeldPart == kBarThumb && (flags & MK_LBUTTON)) {
        // Counted from where the drag began, not from the last move, so rounding to whole rows
        // does not add up. Pressed at y 50 with the thumb at 40, a move to 65 puts the thumb at
        // 55.
        const int first = Combo2FirstFromThumb(Bar(), DragStartThumb + p.y - DragStartY, Box.GetCount());
        if (first != Box.First) {
            Box.First = first;
            Invalidate(FALSE);
        }
        return;
    }
    const int row = RowAt(p);
    // Off the rows the last highlight stays, so Return still has a row to pick.
    if (row >= 0 && row != Box.Highlight) {
        Box.Highlight = row;
        Invalidate(FALSE);
    }
}

void MyComboBox2Popup::OnLButtonDown(UINT, POINT p) {
    RECT c{};
    GetClientRect(&c);
    if (BarWidth() && p.x >= c.right - BarWidth()) {
        const Combo2Bar bar = Bar();
        HeldPart = Combo2BarHit(bar, p.y);
        // The capture keeps a thumb drag going when the pointer leaves the bar, and brings the
        // release here so that the timers are stopped.
        SetCapture();
        if (HeldPart == kBarThumb) {
            DragStartY = p.y;
            DragStartThumb = bar.thumbTop;
        } else if (HeldPart != kBarNone) {
            // The first step comes at once; further ones wait for the delay timer, so a short
            // click moves only once.
            StepHeld();
            SetTimer(kRepeatDelayTimer, kCombo2RepeatDelayMs);
        }
        return;
    }
    const int row = RowAt(p);
    // A row is picked on the press, not the release. The box handles it inside this call and hides
    // the popup before it returns.
    if (row >= 0) Notify(kCombo2Picked, row);
}

void MyComboBox2Popup::OnLButtonUp(UINT, POINT) {
    StopRepeat();
    if (HasCapture()) ReleaseCapture();
}

void MyComboBox2Popup::StepHeld() {
    // The clamp holds the list at its ends, and the comparison below spares a repaint for each
    // tick of a part held there.
    const int first = ClampCombo2First(Box.First + Combo2BarStep(HeldPart), Box.GetCount());
    if (first != Box.First) {
        Box.First = first;
        Invalidate(FALSE);
    }
}

void MyComboBox2Popup::StopRepeat() {
    if (m_hWnd) {
        KillTimer(kRepeatDelayTimer);
        KillTimer(kRepeatTimer);
    }
    // Also ends a thumb drag, since OnMouseMove goes by HeldPart.
    HeldPart = kBarNone;
}

void MyComboBox2Popup::OnTimer(UINT_PTR id) {
    if (id == kRepeatDelayTimer) {
        // A window timer fires until it is killed, so the delay timer has to go before the faster
        // one takes over.
        KillTimer(kRepeatDelayTimer);
        SetTimer(kRepeatTimer, kCombo2RepeatMs);
    } else if (id == kRepeatTimer && HeldPart != kBarNone && HeldPart != kBarThumb) {
        StepHeld();
    }
}

// Gives back the capture and stops the timers; nothing is posted, so no loop ends with it.
void MyComboBox2Popup::OnDestroy() {
    StopRepeat();
    if (HasCapture()) ReleaseCapture();
    Default();
}

void MyComboBox2Popup::Notify(int number, int code) {
    if (!Box.m_hWnd) return;
    // The event number travels as wParam and idFrom, and the row as the notification code, which
    // OnNotify casts back to int.
    NMHDR hdr{m_hWnd, static_cast<UINT_PTR>(number), static_cast<UINT>(code)};
    ::SendMessageW(Box.m_hWnd, WM_NOTIFY, static_cast<WPARAM>(number), reinterpret_cast<LPARAM>(&hdr));
}

// ---- The box ----

BEGIN_MESSAGE_MAP(MyComboBox2, CWnd)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

WString& MyComboBox2::FaceName() {
    // One name shared by all boxes. It is returned by reference, so an assignment through it
    // changes the face of each label drawn afterwards.
    static WString face(u"ＭＳ Ｐゴシック");
    return face;
}

MyComboBox2::~MyComboBox2() {
    // The popup goes first (it paints from this box's rows); the box's own window goes with the
    // framework's object, which owns it.
    Popup.reset();
    if (m_hWnd) DestroyWindow();
}

int MyComboBox2::Create(const RECT& rect, HWND parent, UINT id) {
    NotifyId = static_cast<int>(id);
    return CreateControlWindow(*this, 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, parent, id);
}

int MyComboBox2::AddItem(const WString& label, int32_t value) {
    Items.push_back(std::make_unique<ChoiceItem>(label, value));
    // The first row added becomes the choice, so a filled box does not start out blank.
    if (Current < 0) Current = 0;
    if (m_hWnd) Invalidate(FALSE);
    return GetCount() - 1;
}

void MyComboBox2::SetCurSel(int index) {
    // An index outside the list clears the choice to -1, and the box is then painted without a
    // label. The parent is not told.
    Current = index >= 0 && index < GetCount() ? index : -1;
    if (m_hWnd) Invalidate(FALSE);
}

// The popup object outlives its closing, so only the window's visibility tells whether the list is
// open.
bool MyComboBox2::IsPopupOpen() const { return Popup && Popup->m_hWnd && ::IsWindowVisible(Popup->m_hWnd); }

void MyComboBox2::OpenPopup() {
    if (IsPopupOpen() || !m_hWnd || GetCount() == 0) return;
    if (!Popup) {
        // Kept in a local until its window exists: after a failure Popup stays null and the next
        // opening tries again. The owner is the top-level window, as a child window cannot own
        // another.
        auto popup = std::make_unique<MyComboBox2Popup>(*this);
        if (!popup->Create(GetAncestor(m_hWnd, GA_ROOT))) return;
        Popup = std::move(popup);
    }
    RECT r{};
    GetWindowRect(&r);
    // List rows are as high as the box itself. The floor of 1 keeps the height usable as the
    // divisor in RowAt.
    Popup->RowHeight = std::max<int>(1, r.bottom - r.top);
    // A highlight left from the last opening is dropped: the list starts on the current choice and
    // scrolls if needed to show it.
    Highlight = Current;
    First = Combo2FirstShowing(First, Highlight, GetCount());
    // The client area holds the rows exactly; the border comes on top.
    RECT outer{0, 0, kCombo2PopupWidth, Combo2ShownRows(GetCount()) * Popup->RowHeight};
    // Only the height is taken from the adjusted rectangle; the width stays kCombo2PopupWidth with
    // the border inside it.
    AdjustWindowRectEx(&outer, WS_POPUP | WS_BORDER, FALSE, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST);
    ::SetWindowPos(Popup->m_hWnd, HWND_TOPMOST, r.left, r.bottom, kCombo2PopupWidth, outer.bottom - outer.top,
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Popup->Invalidate(FALSE);
    Invalidate(FALSE);
}

void MyComboBox2::ClosePopup() {
    if (!IsPopupOpen()) return;
    // Hiding a window does not stop its timers, so a held arrow would go on scrolling the hidden
    // list.
    Popup->StopRepeat();
    Popup->ShowWindow(SW_HIDE);
    Invalidate(FALSE);
}

void MyComboBox2::TogglePopup() {
    if (IsPopupOpen())
        ClosePopup();
    else
        OpenPopup();
}

void MyComboBox2::Pick(int index) {
    // An index outside the list leaves the choice as it was, but the popup still closes.
    if (index >= 0 && index < GetCount()) Current = index;
    ClosePopup();
    SetFocus();
    Invalidate(FALSE);
}

void MyComboBox2::MoveCurrent(int step) {
    // The arrow keys change the choice itself, with the list open or closed. Escape therefore only
    // closes the list and does not bring the earlier choice back.
    Current = MoveCombo2Choice(Current, step, GetCount());
    if (IsPopupOpen()) {
        Highlight = Current;
        First = Combo2FirstShowing(First, Highlight, GetCount());
        Popup->Invalidate(FALSE);
    }
    Invalidate(FALSE);
}

void MyComboBox2::MoveHighlight(int step) {
    // Moves only the highlight, unlike MoveCurrent: the choice changes when Return or a click
    // picks the row.
    if (!IsPopupOpen()) return;
    Highlight = MoveCombo2Choice(Highlight, step, GetCount());
    First = Combo2FirstShowing(First, Highlight, GetCount());
    Popup->Invalidate(FALSE);
}

BOOL MyComboBox2::PreTranslateMessage(MSG* msg) {
    // Keys are taken before they are dispatched, so dialog navigation does not use them up. Only
    // presses aimed at the box's own window count, and TRUE marks a key as consumed.
    if (msg->message != WM_KEYDOWN || msg->hwnd != m_hWnd) return FALSE;
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    switch (msg->wParam) {
    case VK_UP:
    case VK_DOWN: {
        const int step = shift ? kCombo2PageStep : kCombo2LineStep;
        MoveCurrent(msg->wParam == VK_UP ? -step : step);
        return TRUE;
    }
    case VK_RETURN:
        if (IsPopupOpen())
            Pick(Highlight);
        else
            OpenPopup();
        return TRUE;
    case VK_ESCAPE:
        // With the list closed, Escape is passed on, so that a surrounding dialog can still react
        // to it.
        if (!IsPopupOpen()) return FALSE;
        ClosePopup();
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL MyComboBox2::OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) {
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lp);
    // Matched by the sender's window, so that notices from other windows go on to the base class.
    if (Popup && hdr && hdr->hwndFrom == Popup->m_hWnd) {
        if (wp == static_cast<WPARAM>(kCombo2Picked)) Pick(static_cast<int>(hdr->code));
        if (wp == static_cast<WPARAM>(kCombo2Closed)) ClosePopup();
        if (wp == static_cast<WPARAM>(kCombo2Highlight)) Invalidate(FALSE);
        *result = 1;
        return TRUE;
    }
    return CWnd::OnNotify(wp, lp, result);
}

BOOL MyComboBox2::OnEraseBkgnd(HDC) { return TRUE; }

void MyComboBox2::OnSize(UINT, int cx, int cy) {
    // The buffer follows the client size. An empty size drops it, and Paint then does nothing
    // until a real size arrives.
    BackBuffer = cx > 0 && cy > 0 ? std::make_unique<Image32>(cx, cy) : nullptr;
}

void MyComboBox2::Paint(HDC dc) {
    if (!BackBuffer) return;
    Image32& back = *BackBuffer;
    back.Clear(BackgroundColor);
    {
        // The GDI+ objects work directly on the buffer's memory; the inner block ends them before
        // BlitImage uses the picture.
        WrappedBitmap target(back);
        GraphicsOn graphics(target.image());
        Gdiplus::GpGraphics* g = graphics.get();
        if (g) {
            const bool hot = Hover || ::GetFocus() == m_hWnd || IsPopupOpen();
            if (Skin && Skin->Width >= 2) {
                // The skin holds two pictures side by side, plain on the left and hot on the
                // right: with a width of 200 the hot one starts at x = 100. Below 2 a half would
                // have no width, so an outline is drawn instead.
                const float fw = float(Skin->Width / 2);
                DrawImagePart(g, *Skin, 0, 0, float(back.Width), float(back.Height), hot ? fw : 0, 0, fw,
                              float(Skin->Height));
            } else {
                DrawRectArgb(g, hot ? kHighlightBack : kFrame, 0, 0, float(back.Width - 1), float(back.Height - 1));
            }
            GdipSetTextRenderingHint(g, Gdiplus::TextRenderingHintAntiAlias);
            if (Current >= 0 && Current < GetCount())
                DrawLabel(g, Items[size_t(Current)]->Label, kRowInk, 0, float(back.Height));
        }
    }
    BlitImage(dc, back, 0, 0);
}

void MyComboBox2::OnPaint() {
    PaintDC paint(m_hWnd);
    Paint(paint.dc());
}

void MyComboBox2::Press() {
    // Taking the focus first makes another box of this kind that had it close its own list through
    // OnKillFocus before this one opens.
    SetFocus();
    SetCapture();
    Held = 1;
    TogglePopup();
}

void MyComboBox2::OnLButtonDown(UINT, POINT) { Press(); }
void MyComboBox2::OnLButtonDblClk(UINT, POINT) { Press(); }

void MyComboBox2::OnLButtonUp(UINT, POINT) {
    Held = 0;
    if (HasCapture()) ReleaseCapture();
}

void MyComboBox2::OnMouseMove(UINT, POINT) {
    // Leave tracking is asked for once per visit; OnMouseLeave resets Hover, so the next entry
    // asks again.
    if (!Hover) {
        Hover = 1;
        Invalidate(FALSE);
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, 0};
        _TrackMouseEvent(&track);
    }
    // While the button is held, each move is reported to the parent with code 0, wherever the
    // captured pointer is.
    if (Held) {
        HWND parent = GetParent();
        if (!parent) return;
        const auto alive = AliveFlag();
        NMHDR hdr{m_hWnd, static_cast<UINT_PTR>(NotifyId), 0};
        ::SendMessageW(parent, WM_NOTIFY, static_cast<WPARAM>(NotifyId), reinterpret_cast<LPARAM>(&hdr));
        // The parent may have destroyed this box during the notice, so no member may be touched
        // after this unless the flag holds.
        if (!*alive) return;
    }
}

void MyComboBox2::OnMouseLeave() {
    Hover = 0;
    Invalidate(FALSE);
}

BOOL MyComboBox2::OnMouseWheel(UINT, short delta, POINT) {
    // One row per message whatever the delta's size, upwards for a positive one. With the list
    // closed MoveHighlight ignores it, but the message still counts as handled.
    if (delta != 0) MoveHighlight(delta > 0 ? -1 : 1);
    return TRUE;
}

void MyComboBox2::OnSetFocus(HWND) {
    Invalidate(FALSE);
    Default();
}

void MyComboBox2::OnKillFocus(HWND) {
    // The list closes when the focus goes elsewhere. A click on the list does not end up here,
    // because the popup refuses activation.
    ClosePopup();
    Invalidate(FALSE);
    Default();
}
