/*
 * Works dialogs from inside the thread that owns them: windows are found by class, caption and
 * control id, driven by messages or injected keys, and copied off the screen into image files.
 * Searches keep no state, so callers hold the handles they get back. A tour usually finds the
 * strip, steps it, then captures it. Captures read screen pixels, so anything lying over the
 * window ends up in the picture too.
 */
#include "tools/demo/demo_windows.h"

#include <cstring>
#include <vector>

#include "framework/win/gdi.h"
#include "host/image_helpers.h"

std::wstring ClassOf(HWND h) {
    wchar_t name[64] = {};
    GetClassNameW(h, name, 64);
    return name;
}

HWND FindDialog(const wchar_t* caption) {
    struct Search {
        const wchar_t* caption;
        HWND found;
    } search{caption, nullptr};
    // Enumerates windows of the calling thread, so this must run on the dialog's own thread, as
    // the timer steps do. Returning FALSE stops at the first match; hidden dialogs with the same
    // caption are passed over.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            wchar_t title[64] = {};
            GetWindowTextW(h, title, 64);
            if (ClassOf(h) == L"#32770" && std::wstring(title) == s->caption && IsWindowVisible(h)) {
                s->found = h;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindStrip() { return FindDialog(L"riro"); }

HWND FindPage(HWND strip) {
    // Walks direct children only; several may be dialogs, so control 11094 picks the right one.
    for (HWND h = GetWindow(strip, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if (ClassOf(h) == L"#32770" && GetDlgItem(h, 11094)) return h;
    return nullptr;
}

void SendKey(WORD vk, wchar_t ch) {
    INPUT in[2]{};
    for (int i = 0; i < 2; ++i) {
        in[i].type = INPUT_KEYBOARD;
        in[i].ki.wVk = vk;
        // With a virtual key, wScan carries its scan code; with vk 0 it carries the UTF-16 unit
        // and KEYEVENTF_UNICODE says so. Entry 0 is the press, entry 1 the release.
        in[i].ki.wScan = vk ? static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) : ch;
        in[i].ki.dwFlags = (vk ? 0 : KEYEVENTF_UNICODE) | (i ? KEYEVENTF_KEYUP : 0);
    }
    SendInput(2, in, sizeof in[0]);
}

void TypeText(const wchar_t* text) {
    for (const wchar_t* c = text; *c; ++c) SendKey(0, *c);
}

Image32 CaptureScreen(const RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    Image32 image(w, h);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    const BITMAPINFO bi = TopDownDib(w, h, 32);
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bmp && bits) {
        HGDIOBJ old = SelectObject(dc, bmp);
        BitBlt(dc, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
        // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
        SelectObject(dc, old);
        std::memcpy(image.Pixels.data(), bits, image.Pixels.size() * 4);
        // A screen copy carries no meaningful alpha: 0x00204060 becomes 0xFF204060.
        for (uint32_t& p : image.Pixels) p |= 0xFF000000u;
    }
    if (bmp) DeleteObject(bmp);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return image;
}

void StepStrip(HWND strip, int steps) {
    // Dialog units, turned into pixels by the strip's own font. At base units 6 wide, 472 becomes
    // 472 * 6 / 4 = 708, and the window is made 768 wide.
    RECT t{0, 0, 472, 241};
    MapDialogRect(strip, &t);
    RECT r;
    GetWindowRect(strip, &r);
    MoveWindow(strip, r.left, r.top, t.right + 60, t.bottom, TRUE);
    HWND next = GetDlgItem(strip, 11065);
    // Sent, not posted: each press is fully handled before the next one and before the redraw.
    for (int i = 0; i < steps; ++i)
        SendMessageW(strip, WM_COMMAND, MAKEWPARAM(11065, BN_CLICKED), reinterpret_cast<LPARAM>(next));
    RedrawWindow(strip, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

bool SaveWindowShot(HWND h, const std::wstring& dir, const wchar_t* name) {
    RECT r;
    if (!h || !GetWindowRect(h, &r)) return false;
    const std::wstring file = dir + L"\\" + name;
    return SavePng(CaptureScreen(r), WString(reinterpret_cast<const char16*>(file.c_str())));
}

namespace {

LRESULT CALLBACK HostProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, m, wp, lp); }

}  // namespace

HWND OpenDemoHost(int height) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VelmoraDemoHost";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    RegisterClassW(&wc);  // fails harmlessly once the class exists
    HWND host = CreateWindowExW(0, wc.lpszClassName, L"Velmora demo host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 80, 60,
                                760, height, nullptr, nullptr, wc.hInstance, nullptr);
    if (!host) return nullptr;
    SetForegroundWindow(host);
    UpdateWindow(host);
    return host;
}

std::wstring StoredText(PFN_Qx3DString_GetParam2 getParam, void* block, int* kind) {
    // Zero-filled, and read back up to the first zero, so a shorter text needs no length returned.
    std::vector<wchar_t> text(4096, L'\0');
    ParamW p{};
    p.Text = text.data();
    p.TextLength = static_cast<int32_t>(text.size());
    getParam(block, &p);
    if (kind) *kind = p.Kind;
    return text.data();
}

// With no window the timer gets a fresh id, handed to the callback. It repeats until killed, so
// each step starts by killing its own.
UINT_PTR Later(UINT ms, TIMERPROC step) { return SetTimer(nullptr, 0, ms, step); }
