/*
 * Reads the screen's DPI for the lengths that depend on it, and repaints windows at once:
 * InvalidateRect only marks the area, UpdateWindow then has it painted before returning.
 */
#include "controls/redraw_win.h"

#include <windows.h>

#include "controls/font_list_scroll.h"
#include "controls/font_sample_layout.h"
#include "framework/win/wnd.h"

void InitScreenDpi() {
    HDC screen = GetDC(nullptr);
    // Must be set before ScaleDpi runs, which multiplies by it: at 120 dpi a row gets 20 * 120 /
    // 96 = 25 pixels.
    ScreenDpiX = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    // The popup font list's rows and height follow the screen, as its samples do.
    FontRowHeight = ScaleDpi(20);
    FontPopupHeight = ScaleDpi(300);
}

int RedrawIfWindow(CWnd* wnd) {
    if (!wnd || !wnd->m_hWnd) return 0;
    InvalidateRect(wnd->m_hWnd, nullptr, FALSE);
    return UpdateWindow(wnd->m_hWnd);
}

void RedrawNow(CWnd* wnd) {
    if (!wnd || !wnd->m_hWnd) return;
    InvalidateRect(wnd->m_hWnd, nullptr, FALSE);
    UpdateWindow(wnd->m_hWnd);
}

void RedrawNowErase(CWnd* wnd) {
    if (!wnd || !wnd->m_hWnd) return;
    InvalidateRect(wnd->m_hWnd, nullptr, TRUE);
    UpdateWindow(wnd->m_hWnd);
}
