// Custom controls that take the place of a placeholder control of a dialog template.
#pragma once
#include <windows.h>

class CWnd;

// Creates control's window of the controls' own class (double clicks, redrawn on resize, arrow
// cursor, no background brush, no icon) with an empty title; 1 on success.
int CreateControlWindow(CWnd& control, DWORD exStyle, DWORD style, const RECT& rect, HWND parent, UINT id);

// Puts control in the place of placeholder: the placeholder's id, parent, rectangle and place in
// the tab order are taken and the placeholder destroyed (it may be control's own window, which is
// then made again). 1 on success, 0 without a placeholder or when creation fails.
int ReplacePlaceholder(CWnd& control, HWND placeholder, DWORD exStyle, DWORD style);
