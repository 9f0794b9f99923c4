// Palette benchmark: how long a host's user waits for the property dialog's strip, and for each
// typed character to show. Loads a Velmora2.dll given by path (so one run can time two builds),
// opens the dialog from a host window through the export, and watches the dialog's own message
// loop through a message hook:
//   open  from the export's call until the strip and every window on it are shown and painted
//         (no update region left);
//   key   from the moment the loop takes a WM_CHAR for the text edit until the palette is painted
//         again. Characters alternate between a letter and a backspace, so the text stays short.
// The first open of the process is reported on its own: it loads fonts, skins and presets.
//
// Usage: palette_bench <Velmora2.dll> [--opens N] [--keys K]
// Prints one line: first_open_ms <tab> open_ms (median of the later opens) <tab> key_ms (median).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "bench/wine/bench_clock.h"
#include "host/velmora2.h"
#include "tests/support/strip_windows_win.h"

namespace {

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool NeedsPaint(HWND h) { return IsWindowVisible(h) && GetUpdateRect(h, nullptr, FALSE); }

// Shown, and nothing of it waits for a paint.
bool ShownAndPainted(HWND strip) {
    if (!strip || !IsWindowVisible(strip) || NeedsPaint(strip)) return false;
    bool dirty = false;
    EnumChildWindows(
        strip, [](HWND h, LPARAM lp) -> BOOL {
            if (NeedsPaint(h)) *reinterpret_cast<bool*>(lp) = true;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&dirty));
    return !dirty;
}

// The one message the bench posts to find out, right after a dispatch, whether all is painted.
const UINT kCheck = RegisterWindowMessageW(L"VelmoraPaletteBenchCheck");

struct Run {
    enum Phase { Opening, Typing, Closing } phase = Opening;
    HWND host = nullptr;
    HWND strip = nullptr;
    HWND edit = nullptr;
    double start = 0;
    double opened = 0;
    int keysLeft = 0;
    int keyIndex = 0;
    bool charTaken = false;
    std::vector<double> keys;
} g_run;

void PostCheck() { PostMessageW(g_run.host, kCheck, 0, 0); }

void NextKey() {
    const wchar_t ch = (g_run.keyIndex++ % 2 == 0) ? L'a' : L'\b';
    g_run.charTaken = false;
    PostMessageW(g_run.edit, WM_CHAR, ch, 1);
}

void Close() {
    g_run.phase = Run::Closing;
    PostMessageW(g_run.strip, WM_COMMAND, IDCANCEL, 0);
}

LRESULT CALLBACK GetMessageHook(int code, WPARAM wp, LPARAM lp) {
    if (code == HC_ACTION && wp == PM_REMOVE) {
        // Taken before looking: the look itself asks the system about every window of the strip.
        const double now = Now();
        const MSG* m = reinterpret_cast<const MSG*>(lp);
        if (m->message == WM_PAINT) PostCheck();  // look again once this paint is done
        if (g_run.phase == Run::Opening && m->message == kCheck) {
            if (!g_run.strip) g_run.strip = FindStrip();
            if (ShownAndPainted(g_run.strip)) {
                g_run.opened = now - g_run.start;
                HWND page = FindTextPage(g_run.strip);
                g_run.edit = page ? GetDlgItem(page, 1003) : nullptr;
                if (!g_run.edit || g_run.keysLeft <= 0) {
                    Close();
                } else {
                    g_run.phase = Run::Typing;
                    SetFocus(g_run.edit);
                    SendMessageW(g_run.edit, EM_SETSEL, 4, 4);
                    NextKey();
                }
            }
        } else if (g_run.phase == Run::Typing) {
            if (m->message == WM_CHAR && m->hwnd == g_run.edit) {
                g_run.start = now;
                g_run.charTaken = true;
                PostCheck();  // after the character's dispatch
            } else if (m->message == kCheck && g_run.charTaken && ShownAndPainted(g_run.strip)) {
                g_run.keys.push_back(now - g_run.start);
                if (--g_run.keysLeft <= 0)
                    Close();
                else
                    NextKey();
            }
        }
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

LRESULT CALLBACK HostProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, m, wp, lp); }

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: palette_bench <Velmora2.dll> [--opens N] [--keys K]\n");
        return 2;
    }
    int opens = 15, keys = 40;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!wcscmp(argv[i], L"--opens")) opens = std::max(2, _wtoi(argv[i + 1]));
        if (!wcscmp(argv[i], L"--keys")) keys = std::max(1, _wtoi(argv[i + 1]));
    }
    HMODULE dll = LoadLibraryW(argv[1]);
    if (!dll) {
        std::fprintf(stderr, "cannot load %ls\n", argv[1]);
        return 1;
    }
    auto dialog = reinterpret_cast<PFN_Qx3DString_PropertyDialog>(reinterpret_cast<void*>(GetProcAddress(dll, "Qx3DString_PropertyDialog")));
    auto setParam = reinterpret_cast<PFN_Qx3DString_SetParam2>(reinterpret_cast<void*>(GetProcAddress(dll, "Qx3DString_SetParam2")));
    if (!dialog || !setParam) return 1;

    WNDCLASSW wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VelmoraPaletteBenchHost";
    RegisterClassW(&wc);
    HWND host = CreateWindowExW(0, wc.lpszClassName, L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 700, 300,
                                nullptr, nullptr, wc.hInstance, nullptr);
    SetActiveWindow(host);
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, GetMessageHook, nullptr, GetCurrentThreadId());

    std::vector<double> openTimes;
    std::vector<double> keyTimes;
    for (int i = 0; i < opens; ++i) {
        ParamW p{};
        p.Flags = VM_PARAM_KIND | VM_PARAM_TEXT | VM_PARAM_FONT;
        p.Kind = 2;
        wchar_t text[] = L"Logo";
        p.Text = text;
        wcscpy(p.FontName, L"DejaVu Sans");
        LogoRecord record{};
        record.Data = setParam(nullptr, &p);
        g_run = Run{};
        g_run.host = host;
        g_run.keysLeft = i == 0 ? 0 : keys;  // the first open is timed alone
        PostCheck();
        g_run.start = Now();
        dialog(&record);
        openTimes.push_back(g_run.opened);
        keyTimes.insert(keyTimes.end(), g_run.keys.begin(), g_run.keys.end());
        if (record.Data) GlobalFree(record.Data);
    }
    UnhookWindowsHookEx(hook);
    DestroyWindow(host);
    const std::vector<double> later(openTimes.begin() + 1, openTimes.end());
    std::printf("%.2f\t%.2f\t%.3f\n", openTimes[0], Median(later), Median(keyTimes));
    return 0;
}
