/*
 * Shows its own copy of a picture in a child window, either fitted or at display size with an
 * offset moved by scroll bars and dragging. SetImage stores a clone and a DPI-scaled display copy;
 * each paint redraws the second from the first and puts it over the background colour. The image
 * operations and the drawing need BackBuffer, which creation and resizing make. ScrollX and
 * ScrollY are the picture's position, so scrolling forward makes them negative, and the scroll
 * bars get them with the sign turned.
 */
#include "controls/qx_my_picture_win.h"

#include "controls/control_window_win.h"
#include "controls/picture_geometry.h"
#include "controls/screen_scale.h"
#include "effects/shared_state.h"
#include "framework/win/gdi.h"
#include "host/gdiplus_win.h"
#include "host/image_helpers.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

BEGIN_MESSAGE_MAP(QxMyPicture, CWnd)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_LBUTTONUP()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

QxMyPicture::~QxMyPicture() { ReleaseImages(); }

int QxMyPicture::CreateFromPlaceholder(HWND placeholder) {
    if (!ReplacePlaceholder(*this, placeholder, ClientEdge ? WS_EX_CLIENTEDGE : 0, WS_CHILD | WS_VISIBLE | WS_GROUP))
        return 0;
    RECT r;
    GetWindowRect(&r);
    // The buffer must exist before SetBackgroundColor, whose ClearImage returns early without one.
    // It has the outer size here; a later WM_SIZE replaces it with one of the client size.
    BackBuffer = NewImage(r.right - r.left, r.bottom - r.top);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The default background is four fifths of the button face colour, so a channel of 240 becomes
    // 192.
    SetBackgroundColor(RGB(GetRValue(face) * 4 / 5, GetGValue(face) * 4 / 5, GetBValue(face) * 4 / 5));
    return 1;
}

void QxMyPicture::SetImage(const Image32* image) {
    if (!BackBuffer) return;
    // The old picture goes even when the new one is null or empty, which is how a caller empties
    // the view. The argument must not be this object's own Image, as that is released before the
    // copy. No repaint is requested here; the caller has to invalidate.
    Image.reset();
    DisplayImage.reset();
    if (!image || image->Empty()) return;
    Image = CloneBitmap(*image);
    // The display copy has screen size: at 144 dpi a picture 100 pixels wide gets one 150 wide.
    if (Image) DisplayImage = ResizeBitmap(*Image, ScaleDpi(Image->Width), ScaleDpi(Image->Height));
    // Keeps the two pictures in step: either both exist or neither does.
    if (!DisplayImage) Image.reset();
}

void QxMyPicture::ClearImage() {
    if (!BackBuffer) return;
    // Overwrites the stored pixels but keeps the picture's size; the display copy follows at the
    // next paint.
    if (Image) Image->Clear(BackgroundColor);
    if (m_hWnd) Invalidate(TRUE);
}

void QxMyPicture::SetBackgroundColor(COLORREF color) {
    BackgroundColor = OpaqueArgb(color);
    // This also paints over a picture already set, so choose the colour before calling SetImage.
    ClearImage();
}

void QxMyPicture::FillBackBuffer(COLORREF color) {
    BufferColor = OpaqueArgb(color);
    if (!BackBuffer) return;
    BackBuffer->Clear(BufferColor);
    if (m_hWnd) Invalidate(TRUE);
}

void QxMyPicture::ReleaseImages() {
    // The window may outlive its pictures; it then paints just the background, because DrawContent
    // needs all three.
    Image.reset();
    BackBuffer.reset();
    DisplayImage.reset();
}

void QxMyPicture::SetStaticView(int fit) {
    FitMode = fit;
    // Stops dragging from moving the picture, even when fit is 0.
    ScrollLocked = 1;
    if (m_hWnd) ShowScrollBar(m_hWnd, SB_BOTH, FALSE);
}

void QxMyPicture::HideScrollBars(int hide) {
    if (m_hWnd) ShowScrollBar(m_hWnd, SB_BOTH, !hide);
}

int QxMyPicture::VisibleWidth() const {
    RECT r;
    GetWindowRect(&r);
    // Room for the vertical bar is taken off the outer width whether or not the bar is showing:
    // 417 with a 17-pixel bar leaves 400.
    return r.right - r.left - GetSystemMetrics(SM_CXVSCROLL);
}

int QxMyPicture::VisibleHeight() const {
    RECT r;
    GetWindowRect(&r);
    return r.bottom - r.top - GetSystemMetrics(SM_CYHSCROLL);
}

namespace {

// One scroll bar from the picture's extent: an extent shorter than the view becomes the view and
// puts the picture back at its start.
void SetPictureScrollBar(HWND hwnd, int bar, int extent, int visible, int& offset) {
    if (extent < visible) {
        extent = visible;
        // offset refers to the caller's ScrollX or ScrollY, so the picture itself moves back to
        // its start.
        offset = 0;
    }
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMax = extent;
    si.nPage = static_cast<UINT>(visible > 0 ? visible : 0);
    // A picture shifted left by 120 has an offset of -120 and a bar position of 120.
    si.nPos = -offset;
    SetScrollInfo(hwnd, bar, &si, TRUE);
}

}  // namespace

// The extents follow the maximum logo width on both axes.
void QxMyPicture::UpdateHScroll() {
    if (m_hWnd) SetPictureScrollBar(m_hWnd, SB_HORZ, ScaleDpi(maxWidth) + ScaleDpi(4), VisibleWidth(), ScrollX);
}

void QxMyPicture::UpdateVScroll() {
    if (m_hWnd) SetPictureScrollBar(m_hWnd, SB_VERT, ScaleDpi(maxWidth), VisibleHeight(), ScrollY);
}

BOOL QxMyPicture::OnEraseBkgnd(HDC) { return TRUE; }  // painting covers the whole window

void QxMyPicture::OnPaint() {
    PaintDC paint(m_hWnd);
    RECT r;
    // The outer size is used because FitPicture expects it.
    GetWindowRect(&r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    MemoryDC mem(paint.dc(), w, h);
    if (!mem.ok()) return;
    DrawContent(mem.dc(), w, h);
    mem.CopyTo(paint.dc());
}

void QxMyPicture::DrawContent(HDC dc, int width, int height) {
    if (!GdiplusReady()) return;
    GraphicsOn g(dc);
    if (!g.get()) return;
    GdipSetInterpolationMode(g.get(), InterpolationModeHighQuality);
    GdipSetSmoothingMode(g.get(), SmoothingModeAntiAlias);
    GdipSetPixelOffsetMode(g.get(), PixelOffsetModeHalf);
    GdipGraphicsClear(g.get(), BackgroundColor);
    if (!BackBuffer || !Image || !DisplayImage) return;
    // The display copy is drawn afresh from the stored picture (a cleared picture shows as cleared).
    DisplayImage->Clear(0);
    {
        // The wrapper draws straight into DisplayImage's memory. The inner block ends it and its
        // graphics before DisplayImage is drawn to the window.
        WrappedBitmap target(*DisplayImage);
        GraphicsOn dg(target.image());
        if (dg.get()) {
            GdipSetInterpolationMode(dg.get(), InterpolationModeHighQuality);
            DrawImageRect(dg.get(), *Image, 0, 0, float(DisplayImage->Width), float(DisplayImage->Height));
        }
    }
    if (FitMode) {
        const PictureBox box = FitPicture(width, height, DisplayImage->Width, DisplayImage->Height);
        if (box.draw) DrawImageRect(g.get(), *DisplayImage, box.x, box.y, float(box.w), float(box.h));
    } else {
        DrawImageAt(g.get(), *DisplayImage, ScrollX, ScrollY);
    }
}

void QxMyPicture::OnSize(UINT, int cx, int cy) {
    Default();
    BackBuffer = NewImage(cx, cy);
    if (BackBuffer) BackBuffer->Clear(BackgroundColor);
    // A fitted picture ignores the offsets. Otherwise the bars need the new page size, and a view
    // that has outgrown the extent returns the picture to its start.
    if (!FitMode) {
        UpdateHScroll();
        UpdateVScroll();
    }
    Invalidate(TRUE);
}

void QxMyPicture::OnHScroll(UINT code, UINT pos, HWND) {
    // Scroll messages move the picture just for the control with id 1005; under another id they go
    // straight to the default handling.
    if (GetDlgCtrlID() == 1005) {
        const int extent = ScaleDpi(maxWidth) + ScaleDpi(4);
        ScrollX = ScrollPictureOffset(static_cast<int>(code), ScrollX, static_cast<int>(pos), VisibleWidth(), extent);
        UpdateHScroll();
        Invalidate(TRUE);
    }
    Default();
}

void QxMyPicture::OnVScroll(UINT code, UINT pos, HWND) {
    if (GetDlgCtrlID() == 1005) {
        const int extent = ScaleDpi(maxWidth) + 4;
        ScrollY = ScrollPictureOffset(static_cast<int>(code), ScrollY, static_cast<int>(pos), VisibleHeight(), extent);
        UpdateVScroll();
        Invalidate(TRUE);
    }
    Default();
}

void QxMyPicture::OnLButtonDown(UINT, POINT p) {
    if (!FitMode) {
        ::SetCursor(LoadCursorW(nullptr, IDC_HAND));
        // The press point and the offsets at that moment are the fixed base from which OnMouseMove
        // computes the drag.
        PressPoint = p;
        PressScrollX = ScrollX;
        PressScrollY = ScrollY;
        Dragging = 1;
    }
    // Without capture, a release outside the window would not arrive and Dragging would stay set.
    SetCapture();
    Default();
}

void QxMyPicture::OnMouseMove(UINT, POINT p) {
    if (!FitMode) {
        ::SetCursor(LoadCursorW(nullptr, IDC_HAND));
        if (Dragging && !ScrollLocked) {
            const int limit = maxWidth + 4;
            // Measured from the press and not from the previous move, so movement beyond an edge
            // does not add up and the picture stays under the pointer on the way back.
            ScrollX = DragPictureOffset(PressScrollX, p.x, PressPoint.x, VisibleWidth(), limit);
            ScrollY = DragPictureOffset(PressScrollY, p.y, PressPoint.y, VisibleHeight(), limit);
            // These also put an offset back to 0 when the view is larger than the extent.
            UpdateHScroll();
            UpdateVScroll();
            Invalidate(TRUE);
        }
    }
    Default();
}

void QxMyPicture::OnLButtonUp(UINT, POINT p) {
    // The drag ends before the parent is told, so its handler finds the control at rest.
    Dragging = 0;
    ReleaseCapture();
    if (NotifyOnClick) {
        const auto alive = AliveFlag();
        const int id = GetDlgCtrlID();
        // The code field carries the position: a release at (3, 5) is sent as 0x00030005.
        NMHDR hdr{m_hWnd, static_cast<UINT_PTR>(id), PictureClickCode(p.x, p.y)};
        ::SendMessageW(GetParent(), WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&hdr));
        if (!*alive || !m_hWnd) return;  // the parent let go of the picture in its handler
    }
    Default();
}
