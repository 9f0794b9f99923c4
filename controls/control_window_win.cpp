/*
 * Swaps a dialog's placeholder for a custom control: ReplacePlaceholder reads what it needs from
 * the old window, destroys it, then calls CreateControlWindow.
 */
#include "controls/control_window_win.h"

#include "framework/win/wnd.h"

int CreateControlWindow(CWnd& control, DWORD exStyle, DWORD style, const RECT& rect, HWND parent, UINT id) {
    const wchar_t* cls = RegisterWindowClass(L"VelmoraControl", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                             LoadCursorW(nullptr, IDC_ARROW),
                                             static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    return cls && control.CreateEx(exStyle, cls, L"", style, rect, parent, id) ? 1 : 0;
}

int ReplacePlaceholder(CWnd& control, HWND placeholder, DWORD exStyle, DWORD style) {
    if (!placeholder || !IsWindow(placeholder)) return 0;
    const UINT id = static_cast<UINT>(GetDlgCtrlID(placeholder));
    HWND parent = GetParent(placeholder);
    RECT r;
    GetWindowRect(placeholder, &r);
    // Treats the rectangle as two corner points and turns screen coordinates into the parent's
    // client coordinates, which a child window is created with.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    HWND previous = GetWindow(placeholder, GW_HWNDPREV);
    // Detaches control before its own window is destroyed, so the same object can take the new
    // one.
    if (control.m_hWnd == placeholder) control.UnsubclassWindow();
    DestroyWindow(placeholder);
    if (!CreateControlWindow(control, exStyle, style, r, parent, id)) return 0;
    // Right behind the window before the placeholder, so the tab order stays the template's.
    if (previous) SetWindowPos(control.m_hWnd, previous, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    return 1;
}
