/*
 * Puts a window, skin images and a timer around ScrollbarCore, which does the thumb arithmetic.
 * Mouse and timer messages go into the core's OnPress, OnMove, OnTick and OnRelease, and the core
 * calls back through Notify, StartTimer, StopTimer and RepaintNow. A paint composes track, arrows
 * and thumb in BackBuffer and then copies that to the screen. Notices are sent messages, so the
 * parent may destroy the control while handling one; handlers that can send them keep AliveFlag
 * across the call. LoadSkin should follow CreateFromPlaceholder, since without a window it loads
 * images but sizes nothing.
 */
#include "controls/my_scrollbar_win.h"

#include "controls/control_window_win.h"
#include "controls/redraw_win.h"
#include "controls/skin_slices.h"
#include "framework/win/gdi.h"
#include "host/folders.h"
#include "host/gdiplus_win.h"
#include "host/image_helpers.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

BEGIN_MESSAGE_MAP(MyScrollbar, CWnd)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

namespace {

// A w x h piece of image from (sx, sy) drawn at (dx, dy), unscaled.
void DrawPiece(GpGraphics* g, GpImage* image, int dx, int dy, int w, int h, int sx, int sy) {
    if (w <= 0 || h <= 0) return;
    GdipDrawImageRectRectI(g, image, dx, dy, w, h, sx, sy, w, h, UnitPixel, nullptr, nullptr, nullptr);
}

}  // namespace

MyScrollbar::~MyScrollbar() {
    // TimerId is 0 when no timer runs; OnDestroy normally leaves it so before this point.
    if (m_hWnd && TimerId != 0) ::KillTimer(m_hWnd, static_cast<UINT_PTR>(TimerId));
}

int MyScrollbar::CreateFromPlaceholder(HWND placeholder) {
    return ReplacePlaceholder(*this, placeholder, ClientEdge ? WS_EX_CLIENTEDGE : 0, WS_CHILD | WS_VISIBLE | WS_GROUP);
}

void MyScrollbar::LoadSkin() {
    Arrow1Image.reset();
    Arrow2Image.reset();
    ThumbImage.reset();
    TrackImage.reset();
    Arrow1ImageWidth = Arrow1ImageHeight = 0;
    if (Vertical)
        LoadVerticalSkin();
    else
        LoadHorizontalSkin();
    if (!Arrow1Image || !m_hWnd) return;
    RECT r{};
    GetWindowRect(&r);
    // The strip holds four frames side by side, so a 64-pixel-wide arrow image makes a vertical
    // bar 16 pixels wide. The length along the bar is kept. A changed size comes back as WM_SIZE,
    // and Resize then makes a matching BackBuffer.
    const int w = Vertical ? Arrow1Image->Width / 4 : r.right - r.left;
    const int h = Vertical ? r.bottom - r.top : Arrow1Image->Height;
    SetWindowPos(nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MyScrollbar::LoadParts(const char16* top, const char16* bottom, const char16* thumb, const char16* track) {
    SkinFolder = DataFolder();
    const WString folder = SkinFolder + WString(u"\\");
    LoadImageWithAlpha(folder + WString(top), Arrow1Image);
    LoadImageWithAlpha(folder + WString(bottom), Arrow2Image);
    LoadImageWithAlpha(folder + WString(thumb), ThumbImage);
    LoadImageWithAlpha(folder + WString(track), TrackImage);
    Arrow1ImageWidth = Arrow1Image ? Arrow1Image->Width : 0;
    Arrow1ImageHeight = Arrow1Image ? Arrow1Image->Height : 0;
    // Runs after the track image is loaded and replaces it with the longer tiled one.
    PreTileTrack();
}

// The window's length along the bar: its client size, which WM_SIZE reports.
int MyScrollbar::ClientLength() const {
    // Before there is a window, the last size given to Resize stands in.
    RECT r{0, 0, Width, Height};
    if (m_hWnd) GetClientRect(&r);
    return Vertical ? r.bottom - r.top : r.right - r.left;
}

void MyScrollbar::LoadVerticalSkin() {
    LoadParts(u"scrollbar-top.png", u"scrollbar-bottom.png", u"scrollbar-center.png", u"scrollbar-back.png");
    ButtonLength = Arrow1Image ? Arrow1Image->Height : 16;
    // What the two arrows leave is the thumb's track: a client length of 200 with 16-pixel arrows
    // gives 168. LayoutParts needs this and the arrow image sizes, so it comes last.
    TrackLength = ClientLength() - 2 * ButtonLength;
    LayoutParts();
}

void MyScrollbar::LoadHorizontalSkin() {
    LoadParts(u"scrollbar_h_left.png", u"scrollbar_h_right.png", u"scrollbar_h_center.png", u"scrollbar_h_back.png");
    // Along a horizontal bar the arrow's length is one frame's width, hence the division by 4 that
    // the vertical form does not need.
    ButtonLength = Arrow1Image ? Arrow1Image->Width / 4 : 16;
    TrackLength = ClientLength() - 2 * ButtonLength;
    LayoutParts();
}

void MyScrollbar::PreTileTrack() {
    if (!TrackImage) return;
    // The leading :: reaches the free function, which this method's own name would hide. An empty
    // result keeps the track as loaded.
    Image32 tiled = ::PreTileTrack(*TrackImage, Vertical != 0);
    if (!tiled.Empty()) TrackImage = std::make_unique<Image32>(std::move(tiled));
}

void MyScrollbar::Resize(int cx, int cy) {
    // An empty client area has no buffer, which PaintParts and OnPaint check for and which makes
    // the core's hover tick stop its timer. An unchanged size keeps the existing buffer.
    if (cx <= 0 || cy <= 0)
        BackBuffer.reset();
    else if (!BackBuffer || BackBuffer->Width != cx || BackBuffer->Height != cy)
        BackBuffer = std::make_unique<Image32>(cx, cy);
    ScrollbarCore::Resize(cx, cy);
}

void MyScrollbar::PaintParts() {
    // ThumbPixels below depends on the thumb length, so it is first brought in line with the
    // current Total and Page.
    CalcThumbLength();
    if (!BackBuffer) return;
    // Cleared first, so art with transparency never builds up over earlier paints.
    BackBuffer->Clear(0);
    WrappedBitmap target(*BackBuffer);
    GraphicsOn graphics(target.image());
    GpGraphics* g = graphics.get();
    if (!g) return;
    const int w = BackBuffer->Width, h = BackBuffer->Height;

    if (TrackImage) {
        WrappedBitmap track(*TrackImage);
        const int tw = TrackImage->Width, th = TrackImage->Height;
        for (const SkinSlice& s : TrackSlices(Vertical ? th : tw, Vertical ? h : w)) {
            if (Vertical)
                DrawPiece(g, track.image(), 0, s.target, tw, s.length, 0, s.source);
            else
                DrawPiece(g, track.image(), s.target, 0, s.length, th, s.source, 0);
        }
    }

    const auto drawArrow = [&](const std::unique_ptr<Image32>& image, int part, int x, int y) {
        if (!image) return;
        WrappedBitmap arrow(*image);
        const int fw = image->Width / 4;
        // The frame number picks a column of the strip: frame 2 of 16-pixel frames is read from x
        // = 32.
        DrawPiece(g, arrow.image(), x, y, fw, image->Height, ArrowFrame(part) * fw, 0);
    };
    drawArrow(Arrow1Image, kPartArrow1, 0, 0);
    if (Arrow2Image) {
        // The second arrow is anchored to the far edge, so it follows the bar's length.
        if (Vertical)
            drawArrow(Arrow2Image, kPartArrow2, 0, h - Arrow2Image->Height);
        else
            drawArrow(Arrow2Image, kPartArrow2, w - Arrow2Image->Width / 4, 0);
    }

    // The thumb needs the first arrow's image too, because its start is measured from that arrow's
    // end: a 16-pixel arrow and a ThumbOffset of 30 put it at 46.
    if (ThumbImage && Arrow1Image) {
        WrappedBitmap thumb(*ThumbImage);
        const int frame = ThumbFrame();
        const int fw = ThumbImage->Width / 4, fh = ThumbImage->Height;
        const int length = ThumbPixels();
        if (Vertical) {
            const int start = Arrow1Image->Height + ThumbOffset;
            for (const SkinSlice& s : ThumbSlices(fw, fh, start, length))
                DrawPiece(g, thumb.image(), 0, s.target, fw, s.length, frame * fw, s.source);
        } else {
            const int start = Arrow1Image->Width / 4 + ThumbOffset;
            // Slices run along the bar, so the frame width is also the source length here; the
            // vertical branch passes the frame height instead.
            for (const SkinSlice& s : ThumbSlices(fw, fw, start, length))
                DrawPiece(g, thumb.image(), s.target, 0, s.length, fh, frame * fw + s.source, 0);
        }
    }
}

// Reporting the background as erased avoids a flash before OnPaint copies the finished picture.
BOOL MyScrollbar::OnEraseBkgnd(HDC) { return TRUE; }

void MyScrollbar::OnPaint() {
    PaintDC paint(m_hWnd);
    RECT r{};
    GetClientRect(&r);
    MemoryDC memory(paint.dc(), r.right - r.left, r.bottom - r.top);
    if (!memory.ok()) return;
    PaintParts();
    if (BackBuffer) {
        GraphicsOn g(memory.dc());
        DrawImageAt(g.get(), *BackBuffer, 0, 0);
    }
    memory.CopyTo(paint.dc());
}

void MyScrollbar::OnLButtonDown(UINT, POINT p) {
    // Capture brings the button release here even when it happens outside the window.
    SetCapture();
    const auto alive = AliveFlag();
    OnPress({p.x, p.y}, false);
    // OnPress can send notices, so the flag is read before any member: m_hWnd may belong to a
    // destroyed object.
    if (*alive && m_hWnd) Default();
}

void MyScrollbar::OnLButtonDblClk(UINT, POINT p) {
    SetCapture();
    // The second press of a quick pair arrives as a double click and must step the bar like any
    // press; true holds back the capture notice for it.
    OnPress({p.x, p.y}, true);
}

void MyScrollbar::OnLButtonUp(UINT, POINT) {
    // Capture is given up before OnRelease sends its notices, so the parent's handler runs with
    // the mouse free.
    ReleaseCapture();
    const auto alive = AliveFlag();
    OnRelease();
    if (*alive && m_hWnd) Default();
}

void MyScrollbar::OnMouseMove(UINT, POINT p) {
    OnMove({p.x, p.y});
    Default();
}

void MyScrollbar::OnTimer(UINT_PTR) {
    // WM_TIMER carries no mouse position, so the cursor is asked for and converted to client
    // coordinates. This is how the core learns that the pointer has left the window.
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    const auto alive = AliveFlag();
    OnTick({cursor.x, cursor.y}, BackBuffer != nullptr);
    if (*alive && m_hWnd) Default();
}

void MyScrollbar::OnSize(UINT, int cx, int cy) {
    Resize(cx, cy);
    Default();
}

void MyScrollbar::OnDestroy() {
    // Stopped while the window still exists, since StopTimer does nothing without one.
    SetTimerSlot(kStopTimer);
    Default();
}

uint32_t MyScrollbar::TickCount() { return GetTickCount(); }

bool MyScrollbar::Notify(int number, int value) {
    HWND parent = m_hWnd ? GetParent() : nullptr;
    // With nobody to tell, nothing can have been destroyed, so the core may carry on.
    if (!parent) return true;
    const auto alive = AliveFlag();
    NMHDR hdr{m_hWnd, static_cast<UINT_PTR>(number), static_cast<UINT>(value)};
    ::SendMessageW(parent, WM_NOTIFY, static_cast<WPARAM>(number), reinterpret_cast<LPARAM>(&hdr));
    // False tells the core to return at once without touching its members. The order matters:
    // m_hWnd may be read only once the flag shows the object still exists.
    return *alive && m_hWnd;
}

void MyScrollbar::StartTimer(int id) {
    // No callback is given, so ticks arrive as WM_TIMER and reach OnTimer.
    if (m_hWnd) ::SetTimer(m_hWnd, static_cast<UINT_PTR>(id), kScrollTimerMs, nullptr);
}

void MyScrollbar::StopTimer(int id) {
    if (m_hWnd) ::KillTimer(m_hWnd, static_cast<UINT_PTR>(id));
}

void MyScrollbar::RepaintNow() { RedrawNow(this); }
