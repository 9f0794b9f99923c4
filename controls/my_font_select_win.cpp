/*
 * Runs a button showing the current font's name and the popup list it opens. MyFontSelect builds a
 * new fontListDlg for each opening, lends it the font list and its own Param, scrolls it to the
 * current font and shows it beside the button. In the popup, ScrollOffset (the y of row 0,
 * negative once scrolled down) and HoverIndex feed the painting, the hit test and the scroll bar.
 * A pick is sent to the owner at once, while the request to close is posted, so that the popup's
 * own handler can finish first.
 */
#include "controls/my_font_select_win.h"

#include <commctrl.h>

#include "controls/button_frames.h"
#include "controls/font_list_scroll.h"
#include "controls/font_sample_win.h"
#include "controls/my_button_win.h"
#include "controls/picked_font.h"
#include "controls/redraw_win.h"
#include "dialogs/font_list.h"
#include "framework/win/gdi.h"
#include "host/gdiplus_win.h"
#include "host/image_helpers.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

constexpr uint32_t kRowInk = 0xFF464646u;        // (70, 70, 70)
constexpr uint32_t kRowBack = 0xFFFFFFFFu;
constexpr uint32_t kHighlightBack = 0xFF3399FFu;  // (51, 153, 255)
constexpr uint32_t kHighlightOutline = 0xFF646464u;
constexpr uint32_t kPopupOutline = 0xFFBFBFBFu;   // (191, 191, 191)
constexpr uint32_t kFaceInk = 0xFF464646u;
constexpr int kSelectorSampleHeight = 20;

// The header of the posted close request. It is read after the handler that posted it has
// returned, possibly after its popup is gone, so it belongs to no popup.
NMHDR g_closeHeader{};

RECT WindowRectOf(HWND hwnd) {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return r;
}

}  // namespace

// ---- The popup list ----

BEGIN_MESSAGE_MAP(fontListDlg, CDialog)
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_ACTIVATE()
END_MESSAGE_MAP()

fontListDlg::fontListDlg(CWnd* parent) : CDialog(IDD, parent) {}

// The window goes while every member is still there: destroying the scroll bar's window first
// would have the popup repaint from a list picture already gone.
fontListDlg::~fontListDlg() {
    if (m_hWnd) DestroyWindow();
}

// The list picture sets the height while it exists. Before it is made and after OnDestroy the
// client area stands in, or 0 without a window.
int fontListDlg::ListHeight() const {
    if (ListBuffer) return ListBuffer->Height;
    RECT r{};
    if (m_hWnd) GetClientRect(&r);
    return r.bottom - r.top;
}

BOOL fontListDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Both controls only mark places: the dialog paints the list itself, and a real scroll bar
    // replaces the other.
    ShowDlgItem(kListArea, SW_HIDE);
    ShowDlgItem(kScrollBarPlace, SW_HIDE);
    if (ScrollBar.CreateFromPlaceholder(GetDlgItem(kScrollBarPlace))) {
        // A provisional size; the OnSize call below gives the bar its real place.
        ScrollBar.SetWindowPos(nullptr, 0, 0, 16, 16, SWP_NOZORDER | SWP_NOACTIVATE);
        ScrollBar.LoadSkin();
    }
    RECT r{};
    GetClientRect(&r);
    // Called directly so that the new bar is laid out and the list picture exists before
    // UpdateScrollBar needs the list's height.
    OnSize(SIZE_RESTORED, r.right, r.bottom);
    UpdateScrollBar();
    return FALSE;  // the focus stays on the popup itself
}

void fontListDlg::OnDestroy() {
    // From here on OnEraseBkgnd takes its plain branch and no longer draws rows.
    ListBuffer.reset();
    Default();
}

void fontListDlg::OnSize(UINT, int cx, int cy) {
    // The bar's column is taken off the right side. A window no wider than the bar, or of zero
    // height, has no list picture at all.
    const int listWidth = cx - kFontPopupBarWidth;
    if (HWND list = GetDlgItem(kListArea)) ::MoveWindow(list, 0, 0, listWidth, cy, FALSE);
    if (listWidth > 0 && cy > 0)
        ListBuffer = std::make_unique<Image32>(listWidth, cy, 0xFFFFFFFFu);
    else
        ListBuffer.reset();
    // Every child with the scroll bar's id: the bar once made, the placeholder before.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (::GetDlgCtrlID(child) == kScrollBarPlace) ::MoveWindow(child, listWidth, 0, kFontPopupBarWidth, cy, TRUE);
}

void fontListDlg::SetThumbFromOffset() {
    if (!ScrollBar.m_hWnd) return;
    // The range is set first, so that the position is applied and clamped against the current
    // content and page heights, both in pixels.
    ScrollBar.SetRange(ItemCount() * FontRowHeight, ListHeight());
    // The bar counts downwards from 0 while the offset is the y of row 0, so an offset of -60 is
    // position 60.
    ScrollBar.SetScrollPos(-ScrollOffset);
    ScrollBar.ClampThumb();
}

void fontListDlg::UpdateScrollBar() {
    if (ScrollBar.m_hWnd) {
        SetThumbFromOffset();
        ScrollBar.StepPressedPart();  // nothing held: keeps the thumb on its track
        RedrawNow(&ScrollBar);
    }
    // The erase is what repaints the rows, as OnEraseBkgnd does all the list's drawing.
    RedrawNowErase(this);
}

// Finds the current font by its label; the first match wins. When none matches, the offset and the
// highlight stay as they were, and the thumb is still brought into line.
void fontListDlg::ScrollToCurrentFont() {
    if (!Items || !Param) return;
    const FontListGeometry g{ItemCount(), ListHeight(), FontRowHeight};
    for (int i = 0; i < g.count; ++i) {
        const ChoiceItem* item = (*Items)[static_cast<size_t>(i)];
        if (item && item->Label == Param->FontName) {
            ScrollOffset = CenterFontRow(i, g);
            HoverIndex = i;
            break;
        }
    }
    SetThumbFromOffset();
    if (ScrollBar.m_hWnd) RedrawNow(&ScrollBar);
}

void fontListDlg::SaveSelection() {
    // Remembers the highlight for Escape. The item is copied, so its label can be restored without
    // going back to the list; an index outside the list leaves SavedItem null.
    SavedIndex = HoverIndex;
    SavedItem.reset();
    if (Items && SavedIndex >= 0 && SavedIndex < ItemCount() && (*Items)[static_cast<size_t>(SavedIndex)])
        SavedItem = std::make_unique<ChoiceItem>(*(*Items)[static_cast<size_t>(SavedIndex)]);
}

int fontListDlg::HitTest(POINT client) const {
    if (!Items) return -1;
    // Only y decides the row; x is not looked at.
    return FontRowAt(ScrollOffset, client.y, FontListGeometry{ItemCount(), ListHeight(), FontRowHeight});
}

// Moves the list only as far as the highlight needs and redraws just the bar. The caller repaints
// the rows.
void fontListDlg::EnsureVisible() {
    if (!Items) return;
    const int before = ScrollOffset;
    ScrollOffset = EnsureFontRowVisible(ScrollOffset, HoverIndex, FontListGeometry{ItemCount(), ListHeight(), FontRowHeight});
    if (ScrollOffset != before) {
        SetThumbFromOffset();
        if (ScrollBar.m_hWnd) RedrawNow(&ScrollBar);
    }
}

void fontListDlg::DrawItems() {
    if (!ListBuffer) return;
    Image32& buffer = *ListBuffer;
    buffer.Clear(kRowBack);
    WrappedBitmap target(buffer);
    GraphicsOn graphics(target.image());
    GpGraphics* g = graphics.get();
    if (Items && g) {
        const FontListGeometry geometry{ItemCount(), buffer.Height, FontRowHeight};
        // Only rows that show are drawn, so a repaint's cost follows the popup's height and not
        // the number of fonts.
        const RowSpan rows = VisibleFontRows(ScrollOffset, geometry);
        for (int i = rows.first; i <= rows.last; ++i) {
            const ChoiceItem* item = (*Items)[static_cast<size_t>(i)];
            if (!item) continue;
            // With 20-pixel rows and an offset of -50, row 3 starts at y = 10. A partly hidden top
            // row has a negative y and is clipped by the picture.
            const int y = ScrollOffset + i * FontRowHeight;
            FontSampleStyle style;
            style.FaceName = item->Label;
            style.Charset = item->Value;
            const bool hot = i == HoverIndex;
            style.TextColor = hot ? 0xFFFFFFFFu : kRowInk;
            style.BackColor = hot ? kHighlightBack : kRowBack;
            style.Width = ScaleDpi(kFontSampleWidth);
            const auto sample = MakeFontSample(style, hot ? kSampleLight : kSampleCached);
            // A sample that could not be made leaves its row blank, and the loop goes on.
            if (sample) DrawImageAt(g, *sample, 0, y + 1);
            // Inside the list's own picture, so all four sides show.
            if (hot) DrawRectArgb(g, kHighlightOutline, 0, float(y), float(buffer.Width - 1), float(FontRowHeight - 1));
        }
    }
    // The popup's frame: its right side lies under the scroll bar, whose art carries it.
    RECT client{};
    GetClientRect(&client);
    if (g) DrawRectArgb(g, kPopupOutline, 0, 0, float(client.right - 1), float(client.bottom - 1));
}

// The list is painted here and the class handles no WM_PAINT, so a change shows only when the
// window is invalidated with erase, as Invalidate(TRUE) and RedrawNowErase do.
BOOL fontListDlg::OnEraseBkgnd(HDC dc) {
    if (!ListBuffer) {
        RECT r{};
        GetClientRect(&r);
        HBRUSH brush = CreateSolidBrush(RGB(245, 245, 245));
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        return TRUE;
    }
    DrawItems();
    BlitImage(dc, *ListBuffer, 0, 0);
    return TRUE;
}

void fontListDlg::OnMouseMove(UINT, POINT p) {
    MousePoint = p;
    const int row = HitTest(p);
    // Moves within one row cost no repaint.
    if (row != HoverIndex) {
        HoverIndex = row;
        Invalidate(TRUE);
    }
    Default();
}

void fontListDlg::OnLButtonDown(UINT, POINT p) {
    HoverIndex = PickedFontIndex = HitTest(p);
    // Cleared before the notice: if the owner's handling takes the activation away, OnActivate
    // would otherwise replace the pick with -1 and post a close of its own.
    CloseOnDeactivate = 0;
    // False means the popup went away during the notice, so not even Default may be called.
    if (!NotifyPick()) return;
    Default();
}

void fontListDlg::OnLButtonUp(UINT, POINT) { Default(); }

BOOL fontListDlg::OnMouseWheel(UINT, short delta, POINT screen) {
    ScrollByWheel(delta, screen);
    return TRUE;
}

void fontListDlg::ScrollByWheel(short delta, POINT screen) {
    ScrollOffset = WheelFontList(ScrollOffset, delta, FontListGeometry{ItemCount(), ListHeight(), FontRowHeight});
    POINT client = screen;  // wheel messages carry screen coordinates
    ScreenToClient(&client);
    // The list moved under a still pointer, so the row beneath it is looked up again with the new
    // offset.
    HoverIndex = HitTest(client);
    UpdateScrollBar();
}

BOOL fontListDlg::OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) {
    if (wp == static_cast<WPARAM>(kScrollNotify)) {
        // Here the bar leads and the offset follows. SetThumbFromOffset is not called, since it
        // would write the position straight back to the bar.
        ScrollOffset = -ScrollBar.GetScrollPos();
        Invalidate(TRUE);
        *result = 1;
        return TRUE;
    }
    return CDialog::OnNotify(wp, lp, result);
}

void fontListDlg::OnActivate(UINT state, HWND, BOOL) {
    // A popup that is hidden already (closing hands the activation on) asks for nothing more.
    if (state == WA_INACTIVE && CloseOnDeactivate && IsWindowVisible()) {
        // Losing the activation counts as a cancel, so no row is reported as picked.
        PickedFontIndex = -1;
        PostClose();
    }
    Default();
}

BOOL fontListDlg::PreTranslateMessage(MSG* msg) {
    // Keys are taken for the popup and its children alike, so they still work when the scroll bar
    // has the focus.
    if (msg->message != WM_KEYDOWN || !m_hWnd || (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)))
        return CDialog::PreTranslateMessage(msg);
    switch (msg->wParam) {
    case VK_RETURN:
        PickedFontIndex = HoverIndex;
        CloseOnDeactivate = 0;
        // The popup may be gone after this call, so no member is touched before returning.
        NotifyPick();
        return TRUE;
    case VK_ESCAPE:
        HoverIndex = SavedIndex;
        // Param is the selector's own font, not a copy, so the name it had when the popup opened
        // is written back here.
        if (SavedItem && Param) Param->FontName = SavedItem->Label;
        CloseOnDeactivate = 0;
        PostClose();
        return TRUE;
    case VK_UP:
    case VK_DOWN:
        HoverIndex = StepFontHighlight(HoverIndex, msg->wParam == VK_UP ? -1 : 1, ItemCount());
        // Scrolls before the redraw, so that the one repaint shows both the new highlight and the
        // new offset.
        EnsureVisible();
        RedrawNowErase(this);
        // FALSE lets the key message go on to normal dispatch, unlike Enter and Escape, which end
        // here.
        return FALSE;
    default:
        return CDialog::PreTranslateMessage(msg);
    }
}

bool fontListDlg::NotifyPick() {
    HWND owner = GetParent();
    if (owner) {
        // The owner may destroy the popup while handling the pick. This flag outlives the object
        // and is checked before any member is read.
        const auto alive = AliveFlag();
        NMHDR hdr{m_hWnd, static_cast<UINT_PTR>(kFontPickedNotify), 0};
        ::SendMessageW(owner, WM_NOTIFY, kFontPickedNotify, reinterpret_cast<LPARAM>(&hdr));
        if (!*alive || !m_hWnd) return false;
    }
    // The close is asked for only after the owner has handled the pick, so PickedFontIndex could
    // still be read during the notice.
    PostClose();
    return true;
}

void fontListDlg::PostClose() {
    HWND owner = GetParent();
    // Without an owner there is nobody to ask, and the popup stays as it is.
    if (!owner) return;
    g_closeHeader = NMHDR{m_hWnd, static_cast<UINT_PTR>(kFontPopupCloseNotify), 0};
    ::PostMessageW(owner, WM_NOTIFY, kFontPopupCloseNotify, reinterpret_cast<LPARAM>(&g_closeHeader));
}

// ---- The selector ----

BEGIN_MESSAGE_MAP(MyFontSelect, CButton)
    ON_WM_MOUSEMOVE()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSELEAVE()
    ON_WM_TIMER()
    ON_WM_KEYDOWN()
    ON_WM_SYSKEYDOWN()
END_MESSAGE_MAP()

MyFontSelect::~MyFontSelect() { Popup.reset(); }

int MyFontSelect::InitSkin(int toggle) {
    if (!Skin || FrameBitmap) return 0;
    ToggleMode = toggle;
    // The strip only has to yield a valid frame width; the bitmap made below is FaceWidth wide, so
    // FaceWidth must be set before this call.
    const int fw = ButtonFrameWidth(Skin->Width, toggle), h = Skin->Height;
    if (fw <= 0 || h <= 0 || FaceWidth <= 0 || !GdiplusReady()) return 0;
    auto face = std::make_unique<Image32>(FaceWidth, h);
    bool drawn = false;
    {
        WrappedBitmap target(*face);
        GraphicsOn g(target.image());
        // Only the success of this drawing matters: DrawFace clears the bitmap before it is shown.
        drawn = DrawImageAt(g.get(), *Skin, 0, 0);
    }
    if (!drawn) return 0;
    FrameBitmap = std::move(face);
    // The skin may be set up before the window exists, in which case nothing is resized here.
    if (m_hWnd) SetWindowPos(nullptr, 0, 0, FaceWidth, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 1;
}

void MyFontSelect::Refresh() {
    if (!FrameBitmap || !m_hWnd) return;
    Invalidate(TRUE);
    UpdateWindow();
}

void MyFontSelect::DrawItem(DRAWITEMSTRUCT* dis) {
    if (dis->CtlType != ODT_BUTTON) return;
    // An open popup counts as hovering, so the button stays lit while the pointer is over the
    // list. The checked state is fixed at 0.
    const int frame = ChooseButtonFrame(dis->itemAction, dis->itemState, 0, Hover || PopupOpen, ToggleMode);
    RECT r{};
    GetWindowRect(&r);
    MemoryDC memory(dis->hDC, r.right - r.left, r.bottom - r.top);
    if (!memory.ok()) return;
    PaintFace(memory.dc(), frame);
    if ((dis->itemState & ODS_FOCUS) && !(dis->itemState & ODS_NOFOCUSRECT))
        DrawFocusMark(memory.dc(), r.right - r.left, r.bottom - r.top);
    memory.CopyTo(dis->hDC);
}

void MyFontSelect::PaintFace(HDC dc, int frame) {
    GraphicsOn g(dc);
    if (!g.get()) return;
    GdipGraphicsClear(g.get(), BackgroundColor);
    if (!FrameBitmap) return;
    DrawFace(frame);  // clears the frame bitmap itself
    DrawImageAt(g.get(), *FrameBitmap, 0, 0);
}

void MyFontSelect::DrawFace(int frame) {
    if (!FrameBitmap) return;
    // The face turns white for any frame but the first and while the popup is open; only the idle
    // face takes the background colour.
    const uint32_t back = frame != 0 || PopupOpen ? 0xFFFFFFFFu : BackgroundColor;
    FrameBitmap->Clear(back);
    WrappedBitmap target(*FrameBitmap);
    GraphicsOn graphics(target.image());
    GpGraphics* g = graphics.get();
    if (!g) return;
    if (Param) {
        // Drawing a face name takes a 50-pixel font on two large surfaces: only a new face, set or
        // background makes it again.
        if (!FaceSample || sampleFace_ != Param->FontName || sampleCharset_ != Param->CharSet || sampleBack_ != back) {
            FontSampleStyle style;
            style.FaceName = Param->FontName;
            style.Charset = Param->CharSet;
            style.TextColor = kFaceInk;
            style.BackColor = back;
            style.Height = kSelectorSampleHeight;  // the face's skin is not scaled
            FaceSample = MakeFontSample(style, kSampleFresh);
            // The key is stored even when no sample could be made; the null FaceSample alone makes
            // the next paint try again.
            sampleFace_ = Param->FontName;
            sampleCharset_ = Param->CharSet;
            sampleBack_ = back;
        }
        if (FaceSample) DrawImageAt(g, *FaceSample, 1, 3);
    }
    if (Skin && FrameInStrip(frame, ToggleMode)) {
        const int fw = ButtonFrameWidth(Skin->Width, ToggleMode);
        // The skin's frame sits at the right end, over the tail of a long name. With FaceWidth 200
        // and 20-pixel frames, frame 2 is read from x = 40 and drawn at x = 180.
        DrawImagePart(g, *Skin, float(FaceWidth - fw), 0, float(fw), float(Skin->Height), float(frame * fw), 0,
                      float(fw), float(Skin->Height));
    }
}

BOOL MyFontSelect::OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) {
    if (wp == static_cast<WPARAM>(kFontPickedNotify)) {
        *result = 1;
        // The pick notice is answered here and does not reach the base class.
        return TRUE;
    }
    return CButton::OnNotify(wp, lp, result);
}

void MyFontSelect::OnMouseMove(UINT, POINT) {
    Hover = 1;
    InvalidateRect(nullptr, FALSE);
    // Tracking lasts for one WM_MOUSELEAVE, so it is renewed on every move.
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, 0};
    _TrackMouseEvent(&track);
    Default();
}

// DrawItem covers the whole face, so a separate erase would only flicker.
BOOL MyFontSelect::OnEraseBkgnd(HDC) { return TRUE; }

void MyFontSelect::OnLButtonDown(UINT, POINT) {
    SetCapture();
    if (Popup && Popup->m_hWnd && Popup->IsWindowVisible()) {
        // The popup is being closed on purpose, so the loss of activation when it is hidden must
        // not post another close request.
        Popup->CloseOnDeactivate = 0;
        TogglePopup();
        Default();
        return;
    }
    // The button's own press (the pushed look, the focus) comes first, so that its change of
    // focus is over before the popup takes the activation.
    const auto alive = AliveFlag();
    Default();
    // Default can run the parent's code through focus changes, so the button is checked before the
    // popup is opened.
    if (!*alive || !m_hWnd) return;
    OpenPopup();
}

void MyFontSelect::OpenPopup() {
    Popup.reset();  // a hidden popup of an earlier press
    auto popup = std::make_unique<fontListDlg>(this);
    // The popup borrows the list and the font. Both must outlive it, and through Param it changes
    // the selector's own font.
    popup->Items = &FontList();
    popup->Param = Param;
    // The popup becomes a member only once its window exists; a failed Create leaves Popup null
    // and PopupOpen untouched.
    if (!popup->Create(fontListDlg::IDD, this)) return;
    Popup = std::move(popup);
    Popup->SetWindowPos(nullptr, 0, 0, ScaleDpi(kFontPopupWidth), FontPopupHeight,
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Comes after the resize, because centring the row needs the final list height.
    Popup->ScrollToCurrentFont();
    // Must follow the scroll, which sets the highlight that is saved here for Escape.
    Popup->SaveSelection();
    PopupOpen = 1;
    PlacePopup(FontPopupHeight, SWP_SHOWWINDOW);
    // Showing a window runs message handlers, so Popup is checked again. The popup has to become
    // active for its later loss of activation to close it.
    if (Popup && Popup->m_hWnd) ::SetActiveWindow(Popup->m_hWnd);
    Invalidate(TRUE);
}

void MyFontSelect::PlacePopup(int height, UINT flags) {
    if (!Popup || !Popup->m_hWnd) return;
    const RECT button = WindowRectOf(m_hWnd);
    const RECT popup = WindowRectOf(Popup->m_hWnd);
    // The monitor the selector is on, less its task bars: the primary one is only one of several.
    MONITORINFO mi{};
    // GetMonitorInfoW fails unless the size is filled in; on failure the primary screen's full
    // area is used.
    mi.cbSize = sizeof mi;
    if (!GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &mi))
        mi.rcWork = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const PopupArea area{mi.rcWork.left, mi.rcWork.top, mi.rcWork.right, mi.rcWork.bottom};
    const PopupPlace place =
        PlaceFontPopup(button.left, button.top, button.bottom, popup.right - popup.left, height, area);
    // Moving and showing share one call when flags has SWP_SHOWWINDOW, so the popup never appears
    // at its old place first.
    Popup->SetWindowPos(nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | flags);
}

// Hides an open popup and never opens one. The hidden object is kept until the next OpenPopup or
// the destructor removes it.
void MyFontSelect::TogglePopup() {
    if (!Popup || !Popup->m_hWnd) return;
    if (!PopupOpen && !Popup->IsWindowVisible()) return;
    Popup->ShowWindow(SW_HIDE);
    // Cleared before the repaint is asked for, as both the frame and the background colour depend
    // on it.
    PopupOpen = 0;
    if (m_hWnd) Invalidate(TRUE);
}

void MyFontSelect::OnLButtonUp(UINT, POINT p) {
    ReleaseCapture();
    RECT r{};
    GetWindowRect(&r);
    ScreenToClient(&r);
    // Releasing outside the button sends no notice; the capture taken at the press is what brings
    // such a release here.
    if (PtInRect(&r, p)) {
        HWND parent = GetParent();
        if (parent) {
            const auto alive = AliveFlag();
            NMHDR hdr{m_hWnd, static_cast<UINT_PTR>(NotifyId), static_cast<UINT>(NotifyCode)};
            ::SendMessageW(parent, WM_NOTIFY, static_cast<WPARAM>(NotifyId), reinterpret_cast<LPARAM>(&hdr));
            if (!*alive || !m_hWnd) return;
        }
    }
    Default();
}

void MyFontSelect::OpenPopupByKey() {
    // OpenPopup would throw the visible popup away and build a new one, losing its scroll position
    // and highlight.
    if (Popup && Popup->m_hWnd && Popup->IsWindowVisible()) return;
    OpenPopup();
}

void MyFontSelect::OnKeyDown(UINT key, UINT, UINT) {
    // Space stops here, so the base button does not also treat it as a press.
    if (key == VK_SPACE || key == VK_F4) {
        OpenPopupByKey();
        return;
    }
    Default();
}

void MyFontSelect::OnSysKeyDown(UINT key, UINT, UINT) {
    // Alt+Down arrives as a system key, which is why WM_KEYDOWN never sees it; a plain Down goes
    // through OnKeyDown to Default.
    if (key == VK_DOWN) {
        OpenPopupByKey();
        return;
    }
    Default();
}

// A double click is only a second press: it neither opens nor closes the popup.
void MyFontSelect::OnLButtonDblClk(UINT, POINT) { SetCapture(); }

void MyFontSelect::OnMouseLeave() {
    Hover = 0;
    InvalidateRect(nullptr, FALSE);
    Default();
}

void MyFontSelect::OnTimer(UINT_PTR) { Default(); }
