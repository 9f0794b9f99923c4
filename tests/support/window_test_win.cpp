/*
 * Drives real windows from a test: it posts or injects input, pumps messages until they are
 * handled, answers system dialogs and captures the screen. A modal dialog blocks its caller in a
 * message loop of its own, so work meant for inside it is queued beforehand, as scripts run by a
 * timer or as answers started by a hook. The queues, the hook and the step name are shared by the
 * whole process. A second thread ends the process when no new step is reported in time.
 */
#include "tests/support/window_test_win.h"
#include "framework/win/gdi.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "framework/win/wnd.h"
#include "framework/png_write.h"

namespace wintest {

// ---- Watchdog ----

namespace {

// Written by Step and read by the watchdog thread, so it is atomic; the name is a string and needs
// the mutex.
std::atomic<DWORD> g_lastStep{0};
std::mutex g_stepMutex;
std::string g_stepName = "start";
HANDLE g_watchdogStop = nullptr;
std::thread g_watchdogThread;

}  // namespace

// Restarts the watchdog's time and names the place that it and the fault handler report. A test
// that runs longer than the limit must call this along the way.
void Step(const char* what) {
    {
        std::lock_guard<std::mutex> lock(g_stepMutex);
        g_stepName = what ? what : "";
    }
    g_lastStep = GetTickCount();
}

namespace {

// The system runs timer callbacks (where the scripts run) under a handler that swallows faults, so a
// trap of the checked build or a bad access would vanish there and surface later as a damaged
// stack: the process ends at the fault instead.
LONG CALLBACK EndOnTrap(EXCEPTION_POINTERS* info) {
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    // A vectored handler runs before the frame-based ones, so C++ exceptions and the like must be
    // passed on for their own catch blocks to see them.
    if (code != EXCEPTION_ILLEGAL_INSTRUCTION && code != EXCEPTION_ACCESS_VIOLATION &&
        code != EXCEPTION_INT_DIVIDE_BY_ZERO && code != EXCEPTION_STACK_OVERFLOW)
        return EXCEPTION_CONTINUE_SEARCH;
    std::string step;
    {
        std::lock_guard<std::mutex> lock(g_stepMutex);
        step = g_stepName;
    }
    std::fprintf(stderr, "fault 0x%08lx at %p during step \"%s\"\n", static_cast<unsigned long>(code),
                 info->ExceptionRecord->ExceptionAddress, step.c_str());
    // TerminateProcess runs no exit handlers, so the message is flushed by hand. Exit code 87
    // tells a fault from the watchdog's 86.
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 87);
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

// The thread and its stop event are globals, so one Watchdog may exist at a time: assigning to a
// std::thread that is still joinable ends the program.
Watchdog::Watchdog(int seconds) {
    AddVectoredExceptionHandler(1, &EndOnTrap);
    g_lastStep = GetTickCount();
    g_watchdogStop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const DWORD limit = static_cast<DWORD>(seconds) * 1000;
    g_watchdogThread = std::thread([limit] {
        // The wait doubles as a 100 ms sleep between checks and ends at once when the destructor
        // sets the event.
        while (WaitForSingleObject(g_watchdogStop, 100) == WAIT_TIMEOUT) {
            // Unsigned subtraction stays right when the tick count wraps: 0x10 - 0xFFFFFFF0 is
            // 0x20.
            if (GetTickCount() - g_lastStep.load() <= limit) continue;
            std::string step;
            {
                std::lock_guard<std::mutex> lock(g_stepMutex);
                step = g_stepName;
            }
            std::fprintf(stderr, "watchdog: no progress for %lu ms at step \"%s\"\n",
                         static_cast<unsigned long>(limit), step.c_str());
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 86);
        }
    });
}

Watchdog::~Watchdog() {
    // Signal, join, then close: the thread waits on this handle until it has ended.
    SetEvent(g_watchdogStop);
    if (g_watchdogThread.joinable()) g_watchdogThread.join();
    CloseHandle(g_watchdogStop);
    g_watchdogStop = nullptr;
}

// ---- Scripts and pumping ----

namespace {

std::deque<std::function<void()>>& Scripts() {
    static std::deque<std::function<void()>> scripts;
    return scripts;
}

// A tick runs the script at the front, not one of its own, so scripts keep the order in which they
// were queued whatever their delays. With A queued at 500 ms and then B at 10 ms, the tick at 10
// ms runs A.
void CALLBACK ScriptTimer(HWND, UINT, UINT_PTR id, DWORD) {
    // System timers repeat. This one is removed before the script runs, since the script may pump
    // messages and would meet it again.
    KillTimer(nullptr, id);
    if (Scripts().empty()) return;
    // Taken off the queue before the call, because the script may queue others or pump and so come
    // back here.
    std::function<void()> script = std::move(Scripts().front());
    Scripts().pop_front();
    script();
}

}  // namespace

// Without a window, the callback is called from whichever message loop the thread is in, a modal
// dialog's included. That lets a script act while its caller is blocked.
void RunInLoop(std::function<void()> script, UINT delayMs) {
    Scripts().push_back(std::move(script));
    SetTimer(nullptr, 0, delayMs, &ScriptTimer);
}

// Handles what is queued, then waits for more until ms have passed; with 0 or less it makes a
// single pass.
void Pump(int ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Taking WM_QUIT off the queue would hide it from the outer loop, so it is posted
                // again and pumping stops early.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            ProcessFrameworkMessage(msg);
        }
        const DWORD spent = GetTickCount() - start;
        if (ms <= 0 || spent >= static_cast<DWORD>(ms)) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(ms) - spent, QS_ALLINPUT);
    }
}

bool PumpUntil(const std::function<bool()>& done, int ms) {
    const DWORD start = GetTickCount();
    while (!done()) {
        // Asked once more at the end, as the last Pump may have met the condition.
        if (GetTickCount() - start >= static_cast<DWORD>(ms)) return done();
        Pump(10);
    }
    return true;
}

std::wstring WindowText(HWND hwnd) {
    // Longer texts are cut to 1023 characters.
    wchar_t buf[1024] = {};
    GetWindowTextW(hwnd, buf, 1024);
    return buf;
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t buf[256] = {};
    GetClassNameW(hwnd, buf, 256);
    return buf;
}

// A null or empty class name matches any class. A null title matches any title, but an empty one
// matches windows without a title.
HWND FindThreadWindow(const wchar_t* className, const wchar_t* title) {
    struct Query {
        const wchar_t* cls;
        const wchar_t* title;
        HWND found;
    } q{className, title, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM lp) -> BOOL {
            Query& q = *reinterpret_cast<Query*>(lp);
            if (!IsWindowVisible(h)) return TRUE;
            if (q.cls && *q.cls && ClassOf(h) != q.cls) return TRUE;
            if (q.title && WindowText(h) != q.title) return TRUE;
            q.found = h;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&q));
    return q.found;
}

HostWindow::HostWindow(RECT r) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VelmoraTestHostWindow";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A window class takes a system colour index plus one in place of a brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    RegisterClassW(&wc);  // again for every host: an existing class is fine
    hwnd = CreateWindowExW(0, wc.lpszClassName, L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
    // Injected keys go to the foreground window, so the host has to be it before the Real
    // functions are used.
    SetForegroundWindow(hwnd);
    SetActiveWindow(hwnd);
    Pump(20);
}

HostWindow::~HostWindow() {
    if (hwnd) DestroyWindow(hwnd);
}

// ---- Input ----

namespace {

// The casts keep negative coordinates as 16-bit values: -5 travels as 0xFFFB and is read back as
// -5.
LPARAM PointParam(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

void SendInputs(INPUT* inputs, UINT n) {
    SendInput(n, inputs, sizeof(INPUT));
    Pump(20);
}

INPUT KeyInput(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    // The scan code is filled in as well, for code that looks at it in the key message.
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return in;
}

}  // namespace

// The Post functions put messages straight into the window's queue: the cursor, hit testing and
// the key state take no part. The Real functions go through the system's input instead.
void PostMove(HWND hwnd, POINT client, WPARAM keys) {
    PostMessageW(hwnd, WM_MOUSEMOVE, keys, PointParam(client));
    Pump();
}

void PostPress(HWND hwnd, POINT client) {
    PostMessageW(hwnd, WM_MOUSEMOVE, 0, PointParam(client));
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(client));
    Pump();
}

void PostRelease(HWND hwnd, POINT client) {
    PostMessageW(hwnd, WM_LBUTTONUP, 0, PointParam(client));
    Pump();
}

void PostClick(HWND hwnd, POINT client) {
    PostPress(hwnd, client);
    PostRelease(hwnd, client);
}

void PostDoubleClick(HWND hwnd, POINT client) {
    PostClick(hwnd, client);
    // Posted clicks are not combined by the system, so the second press is written out as the
    // double-click message it would have become.
    PostMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, PointParam(client));
    PostMessageW(hwnd, WM_LBUTTONUP, 0, PointParam(client));
    Pump();
}

void PostKey(HWND hwnd, WORD vk, bool sysKey, bool pump) {
    const UINT down = sysKey ? WM_SYSKEYDOWN : WM_KEYDOWN, up = sysKey ? WM_SYSKEYUP : WM_KEYUP;
    // The scan code sits in bits 16 to 23 of the parameter, above the repeat count of 1. Bit 29
    // marks Alt as held; bits 30 and 31, set for the release, say that the key was down and is
    // going up.
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(hwnd, down, vk, 1 | scan | (sysKey ? (1 << 29) : 0));
    PostMessageW(hwnd, up, vk, 1 | scan | (1u << 30) | (1u << 31) | (sysKey ? (1 << 29) : 0));
    if (pump) Pump();
}

POINT ClientToScreenPoint(HWND hwnd, POINT client) {
    ClientToScreen(hwnd, &client);
    return client;
}

void RealMouseMove(POINT screen) {
    SetCursorPos(screen.x, screen.y);
    INPUT in{};
    in.type = INPUT_MOUSE;
    // Absolute coordinates span the primary screen as 0 to 65535, whatever its size. On a width of
    // 1920, x = 960 gives 960 * 65535 / 1919 + 0.5, cut to 32785.
    in.mi.dx = static_cast<LONG>(screen.x * 65535.0 / (GetSystemMetrics(SM_CXSCREEN) - 1) + 0.5);
    in.mi.dy = static_cast<LONG>(screen.y * 65535.0 / (GetSystemMetrics(SM_CYSCREEN) - 1) + 0.5);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInputs(&in, 1);
}

void RealClick(POINT screen) {
    RealMouseMove(screen);
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    // Sent in one call, so no other input can come between press and release.
    SendInputs(in, 2);
}

void RealKeyDown(WORD vk) {
    INPUT in = KeyInput(vk, false);
    SendInputs(&in, 1);
}

void RealKeyUp(WORD vk) {
    INPUT in = KeyInput(vk, true);
    SendInputs(&in, 1);
}

void RealChord(std::initializer_list<WORD> keys) {
    std::vector<INPUT> in;
    for (WORD k : keys) in.push_back(KeyInput(k, false));
    // Released in reverse order: for Ctrl and C that is Ctrl down, C down, C up, Ctrl up, so the
    // modifier covers the whole key press.
    for (auto it = keys.end(); it != keys.begin();) in.push_back(KeyInput(*--it, true));
    SendInputs(in.data(), static_cast<UINT>(in.size()));
}

namespace {

std::vector<INPUT> TextInputs(const std::wstring& text) {
    std::vector<INPUT> in;
    for (wchar_t c : text) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        // In this mode the field carries a UTF-16 unit instead of a scan code, so the text does
        // not depend on the keyboard layout.
        i.ki.wScan = c;
        i.ki.dwFlags = KEYEVENTF_UNICODE;
        in.push_back(i);
        i.ki.dwFlags |= KEYEVENTF_KEYUP;
        in.push_back(i);
    }
    return in;
}

}  // namespace

void RealText(const std::wstring& text) {
    std::vector<INPUT> in = TextInputs(text);
    if (!in.empty()) SendInputs(in.data(), static_cast<UINT>(in.size()));
}

// Unlike RealKeyDown and RealKeyUp, this does not pump: the key waits for the loop that the caller
// enters next.
void QueueKey(WORD vk, bool up) {
    INPUT in = KeyInput(vk, up);
    SendInput(1, &in, sizeof in);
}

void QueueText(const std::wstring& text) {
    std::vector<INPUT> in = TextInputs(text);
    if (!in.empty()) SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

// ---- System dialogs ----

namespace {

HHOOK g_hook = nullptr;
std::deque<std::function<void(HWND)>>& Answers() {
    static std::deque<std::function<void(HWND)>> answers;
    return answers;
}
// Dialogs seen opening whose timer has not fired yet.
std::vector<HWND>& Opening() {
    static std::vector<HWND> opening;
    return opening;
}
// A dialog is activated again whenever the focus returns to it; this set makes it count once.
std::set<HWND>& Answered() {
    static std::set<HWND> answered;
    return answered;
}
int g_unexpected = 0;

// Posted, not sent, so the dialog closes from its own loop after the answer has returned.
void Press(HWND dialog, int id) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void CALLBACK AnswerTimer(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    std::vector<HWND> opening;
    // Takes the whole list at once, because an answer may open a further dialog and add to it. Of
    // several timers, the first handles what has gathered and the rest find nothing.
    opening.swap(Opening());
    for (HWND dialog : opening) {
        if (!IsWindow(dialog)) continue;
        SeenDialog seen{WindowText(dialog), std::wstring()};
        // A message box's text: static 0xFFFF on Windows, 100 under Wine.
        HWND text = GetDlgItem(dialog, 0xFFFF);
        if (!text) text = GetDlgItem(dialog, 100);
        if (text) seen.text = WindowText(text);
        SeenDialogs().push_back(seen);
        // With no answer queued, the dialog is counted as unexpected and cancelled, so that the
        // run can go on. It was recorded above like the others.
        if (Answers().empty()) {
            ++g_unexpected;
            Press(dialog, IDCANCEL);
            continue;
        }
        std::function<void(HWND)> answer = std::move(Answers().front());
        Answers().pop_front();
        answer(dialog);
    }
}

// A dialog of the system (a message box, a colour or file chooser), not of this program or the
// library under test: its module is the system's (a message box names none under Wine).
bool IsSystemDialog(HWND h) {
    // The program's own dialogs can share this window class; those the framework has wrapped in a
    // CWnd are left alone.
    if (ClassOf(h) != L"#32770" || CWnd::FromHandlePermanent(h)) return false;
    const HINSTANCE owner = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(h, GWLP_HINSTANCE));
    if (!owner) return true;
    for (const wchar_t* module : {L"user32.dll", L"comdlg32.dll", L"shell32.dll", L"comctl32.dll"})
        if (owner == GetModuleHandleW(module)) return true;
    return false;
}

LRESULT CALLBACK CbtHook(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_ACTIVATE) {
        HWND h = reinterpret_cast<HWND>(wp);
        if (IsSystemDialog(h) && Answered().insert(h).second) {
            Opening().push_back(h);
            SetTimer(nullptr, 0, 50, &AnswerTimer);  // once the dialog has finished opening
        }
    }
    // The result is handed on, since a nonzero value would stop the activation.
    return CallNextHookEx(g_hook, code, wp, lp);
}

}  // namespace

void WatchSystemDialogs() {
    // A hook on the current thread needs no module handle. Further calls keep the one installed.
    if (!g_hook) g_hook = SetWindowsHookExW(WH_CBT, &CbtHook, nullptr, GetCurrentThreadId());
}

std::vector<SeenDialog>& SeenDialogs() {
    static std::vector<SeenDialog> seen;
    return seen;
}

int UnexpectedDialogs() { return g_unexpected; }
int PendingAnswers() { return static_cast<int>(Answers().size()); }

// Must be called before the code that opens the dialog, since that call blocks until the dialog
// closes. Answers are used first in, first out.
void AnswerNext(std::function<void(HWND)> answer) {
    WatchSystemDialogs();
    Answers().push_back(std::move(answer));
}

void AnswerMessageBox(int button) {
    AnswerNext([button](HWND dialog) { Press(dialog, button); });
}

void CancelNextDialog() {
    AnswerNext([](HWND dialog) { Press(dialog, IDCANCEL); });
}

void AnswerColorDialog(COLORREF color) {
    AnswerNext([color](HWND dialog) {
        // The red, green and blue edits of the colour chooser.
        SetDlgItemInt(dialog, 706, GetRValue(color), FALSE);
        SetDlgItemInt(dialog, 707, GetGValue(color), FALSE);
        SetDlgItemInt(dialog, 708, GetBValue(color), FALSE);
        Press(dialog, IDOK);
    });
}

void AnswerFileDialog(const std::wstring& path, int filterIndex) {
    // The path is captured by value, as the answer runs after this function has returned.
    AnswerNext([path, filterIndex](HWND dialog) {
        if (filterIndex > 0) {
            if (HWND filters = GetDlgItem(dialog, 0x470)) {
                // filterIndex counts from 1, the list from 0. Setting the selection by message
                // sends no notification, so the two below are sent by hand to make the dialog take
                // the filter.
                SendMessageW(filters, CB_SETCURSEL, static_cast<WPARAM>(filterIndex - 1), 0);
                for (WORD code : {CBN_SELCHANGE, CBN_SELENDOK})
                    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(0x470, code), reinterpret_cast<LPARAM>(filters));
            }
        }
        HWND name = GetDlgItem(dialog, 0x47C);
        if (!name) name = GetDlgItem(dialog, 0x480);
        if (name) SetWindowTextW(name, path.c_str());
        Press(dialog, IDOK);
    });
}

// ---- Capture ----

std::string ScreensDir() {
    const char* env = std::getenv("VELMORA_SCREENS");
    std::string dir = env && *env ? env : "out/screens";
    // /tmp/s becomes Z:\tmp\s. The loop that makes the folders starts at index 3, past the drive
    // root, and makes Z:\tmp, then Z:\tmp\s. The default out\screens has its backslash at index 3,
    // so out is made first there too.
    if (!dir.empty() && dir[0] == '/') dir = "Z:" + dir;  // a host path under Wine
    for (char& c : dir)
        if (c == '/') c = '\\';
    // Make every level of the folder.
    for (size_t i = 3; i <= dir.size(); ++i)
        if (i == dir.size() || dir[i] == '\\') CreateDirectoryA(dir.substr(0, i).c_str(), nullptr);
    return dir;
}

Image32 CaptureWindow(HWND hwnd) {
    RECT r{};
    if (!GetWindowRect(hwnd, &r)) return Image32();
    struct Lists {
        RECT* r;
    } lists{&r};
    // An open combo box list is a top-level window of its own and may reach outside hwnd, so the
    // rectangle grows to take in the visible ones.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM lp) -> BOOL {
            RECT lr;
            if (IsWindowVisible(h) && ClassOf(h) == L"ComboLBox" && GetWindowRect(h, &lr)) {
                RECT* u = reinterpret_cast<Lists*>(lp)->r;
                UnionRect(u, u, &lr);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&lists));
    // The picture is copied from the screen, so the window has to be painted first; whatever
    // covers it is captured too.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump(50);
    return CaptureScreenRect(r);
}

Image32 CaptureScreenRect(const RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return Image32();
    Image32 image(w, h);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = TopDownDib(w, h, 32);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib && bits) {
        HGDIOBJ old = SelectObject(mem, dib);
        // CAPTUREBLT includes layered windows lying over the area.
        BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY | CAPTUREBLT);
        // GDI may batch its calls; the flush makes sure the copy is finished before the memory is
        // read directly.
        GdiFlush();
        const uint32_t* p = static_cast<const uint32_t*>(bits);
        // The alpha byte of a screen copy carries no meaning, so the pixels are made opaque.
        for (size_t i = 0; i < image.Pixels.size(); ++i) image.Pixels[i] = p[i] | 0xFF000000u;
        // A bitmap cannot be deleted while it is selected into a device context.
        SelectObject(mem, old);
    } else {
        image = Image32();
    }
    if (dib) DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return image;
}

std::string CaptureScreenRectPng(const RECT& r, const std::string& name) {
    Pump(50);
    Image32 image = CaptureScreenRect(r);
    const std::string path = ScreensDir() + "\\" + name;
    // An empty path tells the caller that the capture or the writing failed.
    if (image.Empty() || !WritePng(path, image)) return std::string();
    return path;
}

std::string CaptureWindowPng(HWND hwnd, const std::string& name) {
    Image32 image = CaptureWindow(hwnd);
    const std::string path = ScreensDir() + "\\" + name;
    if (image.Empty() || !WritePng(path, image)) return std::string();
    return path;
}

// Reads the screen, so a covered window yields the colour of what lies on top.
COLORREF ClientPixel(HWND hwnd, POINT client) {
    POINT p = ClientToScreenPoint(hwnd, client);
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return c;
}

}  // namespace wintest
