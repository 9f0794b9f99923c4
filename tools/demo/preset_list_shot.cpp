#include "tools/demo/preset_list_shot.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "host/image_helpers.h"
#include "tools/demo/demo_windows.h"

namespace {

constexpr int kPresetList = 1004, kKindCombo = 11057, kMainTemplate = 11000;

struct Shot {
    std::wstring screens;
    HWND strip = nullptr;
    RECT placed{};
    std::vector<HWND> pages;  // the child dialogs put aside for the shot
    bool written = false;
} g_shot;

// The client size the main dialog's template asks for, in pixels of this strip; 0 x 0 when the
// template cannot be read.
SIZE TemplateSize(HWND strip) {
    SIZE size{0, 0};
    HMODULE dll = GetModuleHandleW(L"Velmora2.dll");
    HRSRC found = dll ? FindResourceW(dll, MAKEINTRESOURCEW(kMainTemplate), MAKEINTRESOURCEW(5)) : nullptr;  // RT_DIALOG
    HGLOBAL loaded = found ? LoadResource(dll, found) : nullptr;
    const auto* words = static_cast<const WORD*>(loaded ? LockResource(loaded) : nullptr);
    if (!words || SizeofResource(dll, found) < 26) return size;
    // An extended template: version, signature 0xFFFF, help id, extended style, style, count,
    // then x, y, cx, cy; a plain one: style, extended style, count, then x, y, cx, cy.
    const bool extended = words[1] == 0xFFFF;
    const auto* box = reinterpret_cast<const short*>(words + (extended ? 9 : 5));
    RECT r{0, 0, box[2], box[3]};
    MapDialogRect(strip, &r);
    size.cx = r.right;
    size.cy = r.bottom;
    return size;
}

void CALLBACK GiveUp(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (HWND strip = FindStrip()) PostMessageW(strip, WM_COMMAND, IDCANCEL, 0);
}

void CALLBACK TakeAndPutBack(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND strip = g_shot.strip;
    RECT r;
    GetWindowRect(strip, &r);
    const Image32 shot = CaptureScreen(r);
    const std::wstring file = g_shot.screens + L"\\demo-preset-list.png";
    g_shot.written = SavePng(shot, WString(reinterpret_cast<const char16*>(file.c_str())));
    // Back as the product has it: the list and the kind box hidden, the page shown, the size kept.
    SendDlgItemMessageW(strip, kPresetList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    ShowWindow(GetDlgItem(strip, kPresetList), SW_HIDE);
    ShowWindow(GetDlgItem(strip, kKindCombo), SW_HIDE);
    for (HWND page : g_shot.pages) ShowWindow(page, SW_SHOW);
    const RECT& p = g_shot.placed;
    SetWindowPos(strip, nullptr, p.left, p.top, p.right - p.left, p.bottom - p.top, SWP_NOZORDER | SWP_NOACTIVATE);
    PostMessageW(strip, WM_COMMAND, IDCANCEL, 0);
}

void CALLBACK ShowList(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND strip = FindStrip();
    g_shot.strip = strip;
    const SIZE size = strip ? TemplateSize(strip) : SIZE{0, 0};
    if (!strip || size.cx <= 0 || size.cy <= 0) {
        Later(2000, GiveUp);
        return;
    }
    GetWindowRect(strip, &g_shot.placed);
    RECT frame{0, 0, size.cx, size.cy};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(strip, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(strip, GWL_EXSTYLE)));
    SetWindowPos(strip, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (HWND child = GetWindow(strip, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const bool page = GetDlgCtrlID(child) == 0 && IsWindowVisible(child);
        if (page) {
            g_shot.pages.push_back(child);
            ShowWindow(child, SW_HIDE);
        }
    }
    ShowWindow(GetDlgItem(strip, kKindCombo), SW_SHOW);
    ShowWindow(GetDlgItem(strip, kPresetList), SW_SHOW);
    // A row marked as a user's pick would be (the product clears the list's selection).
    SendDlgItemMessageW(strip, kPresetList, LB_SETCURSEL, 1, 0);
    RedrawWindow(strip, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Later(400, TakeAndPutBack);
}

}  // namespace

bool ShootPresetList(PFN_Qx3DString_PropertyDialog dialog, const std::wstring& screensDir) {
    HWND host = OpenDemoHost(200);
    if (!host) {
        std::printf("  no display: the preset list is not shown\n");
        return false;
    }
    g_shot = Shot{};
    g_shot.screens = screensDir;
    CreateDirectoryW(screensDir.c_str(), nullptr);
    LogoRecord record{};
    Later(500, ShowList);
    dialog(&record);
    DestroyWindow(host);
    if (record.Data) GlobalFree(record.Data);
    if (!g_shot.written) std::printf("  the preset list's screenshot was not written\n");
    return g_shot.written;
}
