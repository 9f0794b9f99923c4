/*
 * Runs a chain of timer callbacks inside the property dialog's message loop, because the dialog
 * call blocks until the strip closes. Walk, ShootColour, ShootTexture, ShootGradient, ShootEditor
 * and Close each do one action and set the timer for the next. A step photographs the result of
 * the previous step's click before making its own, which gives the window time to repaint. They
 * share g_fill, which RunFillTour resets before opening the dialog and reads after it returns.
 */
#include "tools/demo/fill_tour.h"

#include <windows.h>

#include <cstdio>

#include "tools/demo/demo_windows.h"

namespace {

// The handles are filled in by Walk and mean something only while the dialog is open; written
// becomes the tour's return value.
struct FillTour {
    std::wstring screens;
    std::wstring texture;  // what the host's file chooser answers
    HWND strip = nullptr, page = nullptr;
    int written = 0;
    int chooserCalls = 0;
} g_fill;

// The child dialog of `parent` that holds control `id`.
HWND ChildDialogWith(HWND parent, int id) {
    for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if (ClassOf(h) == L"#32770" && GetDlgItem(h, id)) return h;
    return nullptr;
}

// A failed picture is reported and not counted, and the tour goes on.
void Shoot(HWND window, const wchar_t* name) {
    if (SaveWindowShot(window, g_fill.screens, name)) {
        ++g_fill.written;
        std::printf("  %ls\n", name);
    } else {
        std::printf("  %ls not written\n", name);
    }
}

void Click(HWND page, int radio) {
    // BM_CLICK is sent, so the page has handled the choice before the strip is redrawn.
    if (HWND button = GetDlgItem(page, radio)) SendMessageW(button, BM_CLICK, 0, 0);
    RedrawWindow(g_fill.strip, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// The host's file chooser: the demo's user always picks the same texture of the data folder.
int VELMORA_CALL PickTexture(VmChar* path, const VmChar*, void*, int) {
    ++g_fill.chooserCalls;
    // wcsncpy leaves a text of 259 or more units unterminated, hence the zero set after it. The
    // caller's buffer must hold 260 units.
    wcsncpy(path, g_fill.texture.c_str(), 259);
    path[259] = 0;
    return 1;
}

void CALLBACK Close(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    // Posted, so this callback returns before the dialog starts closing; the strip may already be
    // gone by now.
    if (IsWindow(g_fill.strip)) PostMessageW(g_fill.strip, WM_COMMAND, IDCANCEL, 0);
}

void CALLBACK ShootEditor(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND editor = FindDialog(L"グラデーション編集");
    if (editor) {
        Shoot(editor, L"demo-grad-editor.png");
        PostMessageW(editor, WM_COMMAND, IDCANCEL, 0);
    } else {
        std::printf("  demo-grad-editor.png not written: no editor\n");
    }
    // Leaves the editor time to handle its cancel before the strip gets one.
    Later(300, Close);
}

void CALLBACK ShootGradient(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    Shoot(g_fill.strip, L"demo-fill-gradient.png");
    // The pane's "設定..." opens the editor on the picked gradient.
    if (HWND pane = ChildDialogWith(g_fill.page, 11070))
        PostMessageW(pane, WM_COMMAND, MAKEWPARAM(11021, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(pane, 11021)));
    // Set even when the pane was not found: ShootEditor then reports no editor and still leads to
    // Close, so the dialog call returns. Posting the click above keeps this line from waiting on
    // the editor.
    Later(600, ShootEditor);
}

void CALLBACK ShootTexture(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    Shoot(g_fill.strip, L"demo-fill-texture.png");
    Click(g_fill.page, 11013);
    // The third gradient of the strip, clicked.
    if (HWND pane = ChildDialogWith(g_fill.page, 11070))
        if (HWND strip = GetDlgItem(pane, 11078)) {
            RECT r;
            GetClientRect(strip, &r);
            // The cell size comes from the client height less the scroll bar. For a height of 94
            // and a bar of 17, cell is 77 * 65 / 77 = 65, and x is 65 * 2 + 32 = 162, the middle
            // of the third cell.
            const int cell = (r.bottom - r.top - GetSystemMetrics(SM_CYHSCROLL)) * 65 / 77;
            const LPARAM at = MAKELPARAM(cell * 2 + cell / 2, 20);
            PostMessageW(strip, WM_LBUTTONDOWN, MK_LBUTTON, at);
            PostMessageW(strip, WM_LBUTTONUP, 0, at);
        }
    Later(400, ShootGradient);
}

void CALLBACK ShootColour(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    Shoot(g_fill.strip, L"demo-fill-colour.png");
    Click(g_fill.page, 11011);  // the texture comes from the host's chooser
    Later(400, ShootTexture);
}

void CALLBACK Walk(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    g_fill.strip = FindStrip();
    if (!g_fill.strip) return;
    StepStrip(g_fill.strip, 1);
    // Looked up after stepping, by the gradient radio that ShootTexture clicks later.
    g_fill.page = ChildDialogWith(g_fill.strip, 11013);
    if (!g_fill.page) {
        std::printf("  no fill page\n");
        Later(100, Close);
        return;
    }
    Click(g_fill.page, 11010);
    Later(300, ShootColour);
}

std::wstring DataTexture() {
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring folder(exe);
    // Keeps the last backslash: C:\demo\run.exe becomes C:\demo\, ready for the relative path.
    folder.resize(folder.find_last_of(L'\\') + 1);
    return folder + L"vidudud\\rock\\granite.jpg";
}

}  // namespace

int RunFillTour(PFN_Qx3DString_PropertyDialog dialog, PFN_Qx3DString_SetParam2 setParam,
                const std::wstring& screensDir) {
    HWND host = OpenDemoHost(200);
    if (!host) return 0;
    g_fill = FillTour{};
    g_fill.screens = screensDir;
    g_fill.texture = DataTexture();
    ParamW in{};
    in.Flags = VM_PARAM_KIND | VM_PARAM_TEXT;
    in.Kind = 2;  // the simple kind: the fill page is its step 1
    std::wstring text = L"Fill";
    in.Text = &text[0];
    LogoRecord record{};
    record.Data = setParam(nullptr, &in);
    record.FileChooser = &PickTexture;
    if (record.Data) {
        // Must be set before the dialog call, which returns only once the dialog has ended; the
        // dialog's loop delivers the timer.
        Later(400, Walk);
        dialog(&record);
        GlobalFree(record.Data);
    }
    DestroyWindow(host);
    if (g_fill.chooserCalls != 1) std::printf("  the host's file chooser was asked %d times\n", g_fill.chooserCalls);
    return g_fill.written;
}
