// Redraw helpers and the screen's DPI for the controls and dialogs.
#pragma once
#include "controls/screen_scale.h"

class CWnd;

// Reads the screen's horizontal DPI into ScreenDpiX, and sizes the popup font list's rows
// (FontRowHeight) and height (FontPopupHeight) by it.
void InitScreenDpi();

// Repaints the whole client area now, without erasing; 0 (and nothing) without a window.
int RedrawIfWindow(CWnd* wnd);
// Invalidate the client area (without / with erasing) and repaint at once.
void RedrawNow(CWnd* wnd);
void RedrawNowErase(CWnd* wnd);
