/*
 * Gives a parent a system size grip in its corner, and paints one image over a plain colour
 * through an off-screen bitmap. The grip takes its place once, at creation, and shows the diagonal
 * resize cursor. The picture's setters store a value and invalidate the window only if it exists,
 * so they may be called before Create; the drawing itself waits for OnPaint.
 */
#include "controls/spare_controls_win.h"

#include "controls/control_window_win.h"
#include "framework/win/gdi.h"
#include "host/gdiplus_win.h"

using namespace Gdiplus::DllExports;

// ---- Size grip ----

BEGIN_MESSAGE_MAP(FSizeBox, CScrollBar)
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

int FSizeBox::Create(CWnd* parent, UINT id) {
    if (!parent || !parent->m_hWnd) return 0;
    RECT client{};
    parent->GetClientRect(&client);
    const RECT r{client.right - GetSystemMetrics(SM_CXVSCROLL), client.bottom - GetSystemMetrics(SM_CYHSCROLL),
                 client.right, client.bottom};
    if (!CreateEx(0, L"SCROLLBAR", L"",
                  WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_GROUP | SBS_SIZEGRIP | SBS_SIZEBOX |
                      SBS_SIZEBOXBOTTOMRIGHTALIGN,
                  r, parent->m_hWnd, id))
        return 0;
    // After the parent's last child: last in the tab order.
    HWND last = ::GetWindow(m_hWnd, GW_HWNDLAST);
    if (last && last != m_hWnd) SetWindowPos(last, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return 1;
}

BOOL FSizeBox::OnSetCursor(HWND, UINT, UINT) {
    ::SetCursor(LoadCursorW(nullptr, IDC_SIZENWSE));
    // TRUE ends the message here; the default handling could otherwise put another cursor in
    // place.
    return TRUE;
}

// ---- Picture ----

BEGIN_MESSAGE_MAP(QxMyMark, CWnd)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
END_MESSAGE_MAP()

int QxMyMark::Create(const RECT& rect, HWND parent, UINT id) {
    return CreateControlWindow(*this, 0, WS_CHILD | WS_VISIBLE, rect, parent, id);
}

void QxMyMark::SetImage(std::unique_ptr<Image32> image) {
    // The control owns the image: the previous one is freed here, and null leaves the background
    // alone.
    Image = std::move(image);
    if (m_hWnd) Invalidate(FALSE);
}

void QxMyMark::SetFitMode(int fit) {
    FitMode = fit;
    if (m_hWnd) Invalidate(FALSE);
}

void QxMyMark::SetBackgroundColor(uint32_t argb) {
    BackgroundColor = argb;
    if (m_hWnd) Invalidate(FALSE);
}

// Reports the erase as done, because OnPaint clears the background itself and a separate erase
// would flicker.
BOOL QxMyMark::OnEraseBkgnd(HDC) { return TRUE; }

void QxMyMark::OnPaint() {
    PaintDC paint(m_hWnd);
    RECT r{};
    GetClientRect(&r);
    const int w = r.right, h = r.bottom;
    MemoryDC memory(paint.dc(), w, h);
    if (!memory.ok()) return;
    {
        // The inner block destroys the graphics object before the bitmap is copied to the window,
        // so its drawing is finished by then.
        GraphicsOn g(memory.dc());
        if (g.get()) {
            GdipGraphicsClear(g.get(), BackgroundColor);
            if (Image && !Image->Empty()) {
                if (FitMode) {
                    // Scaled to the width, or to the height when that is the tighter bound; centred.
                    float dw = float(w), dh = float(Image->Height) * w / Image->Width;
                    // A 100 x 100 image in a 200 x 100 window first gets 200 x 200, which is too
                    // high, and ends as 100 x 100 at x = 50.
                    if (dh > h) {
                        dh = float(h);
                        dw = float(Image->Width) * h / Image->Height;
                    }
                    GdipSetInterpolationMode(g.get(), Gdiplus::InterpolationModeHighQualityBicubic);
                    DrawImageRect(g.get(), *Image, (w - dw) / 2, (h - dh) / 2, dw, dh);
                } else {
                    DrawImageAt(g.get(), *Image, 0, 0);
                }
            }
        }
    }
    memory.CopyTo(paint.dc());
}
