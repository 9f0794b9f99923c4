// Driving real windows from inside their own message loops: a script runs when the loop that is
// running dispatches its first timer, input is posted or injected, the system's own dialogs (message
// boxes, colour and file choosers) are answered as they open, and a watchdog ends a process that
// stalls. Screenshots are taken from the screen, so controls that paint only on WM_PAINT show.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/image32.h"

namespace wintest {

// Fails the process (exit code 86, with the last step named on stderr) when no step was reported
// for `seconds`, and at once (exit code 87) on a trap of the checked build or a bad access, even inside a timer
// callback where the system would swallow it. One per test program is enough; Step() feeds it.
class Watchdog {
public:
    explicit Watchdog(int seconds = 20);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
};
// Names what the test is doing now and resets the watchdog's clock.
void Step(const char* what);

// Runs `script` once, from inside whichever message loop of this thread dispatches next (the
// modal loop of a dialog the caller is about to open, typically). Called from a script, it runs
// the next step once the loop has dealt with what the step posted: timers come after every other
// message. A dialog of another module (the library) must be driven that way: this program's Pump
// dispatches without that module's PreTranslateMessage walk.
void RunInLoop(std::function<void()> script, UINT delayMs = 1);

// Dispatches what is queued (through the framework's PreTranslateMessage walk), then goes on for
// `ms` milliseconds. A WM_QUIT is put back and ends the pumping.
void Pump(int ms = 0);
// Pumps until done() or `ms` elapse; returns done().
bool PumpUntil(const std::function<bool()>& done, int ms = 3000);

// A visible top-level window of this thread whose class and title match (empty: any).
HWND FindThreadWindow(const wchar_t* className, const wchar_t* title = nullptr);
std::wstring WindowText(HWND hwnd);
std::wstring ClassOf(HWND hwnd);

// A plain top-level window standing in for a host's main window, visible and active.
class HostWindow {
public:
    explicit HostWindow(RECT rect = RECT{100, 100, 700, 400});
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    HWND hwnd = nullptr;
    operator HWND() const { return hwnd; }
};

// ---- Input ----
// Mouse messages posted to the window at a client point, then pumped.
void PostMove(HWND hwnd, POINT client, WPARAM keys = 0);
void PostClick(HWND hwnd, POINT client);
void PostDoubleClick(HWND hwnd, POINT client);
void PostPress(HWND hwnd, POINT client);
void PostRelease(HWND hwnd, POINT client);
// Key down and up posted to the window (the message loop's PreTranslateMessage walk sees them),
// then pumped unless `pump` is false.
void PostKey(HWND hwnd, WORD vk, bool sysKey = false, bool pump = true);
// Real input through the system's queue (key state and the cursor follow it).
void RealMouseMove(POINT screen);
void RealClick(POINT screen);
void RealKeyDown(WORD vk);
void RealKeyUp(WORD vk);
// Presses the keys in order and lets them go in reverse, e.g. {VK_SHIFT, VK_RETURN}.
void RealChord(std::initializer_list<WORD> keys);
void RealText(const std::wstring& text);
// The same input, left to whichever loop dispatches next: a dialog of another module takes keys
// through its own loop only.
void QueueKey(WORD vk, bool up);
void QueueText(const std::wstring& text);
POINT ClientToScreenPoint(HWND hwnd, POINT client);

// ---- The system's own dialogs ----
struct SeenDialog {
    std::wstring caption;
    std::wstring text;  // a message box's message; empty for other dialogs
};
// Answers queue in order; each system dialog that opens takes the next one. A dialog that opens
// with none queued is cancelled and counted as unexpected.
void AnswerNext(std::function<void(HWND dialog)> answer);
void AnswerMessageBox(int button);
void AnswerColorDialog(COLORREF color);
void AnswerFileDialog(const std::wstring& path, int filterIndex = 0);
void CancelNextDialog();
std::vector<SeenDialog>& SeenDialogs();
int UnexpectedDialogs();
int PendingAnswers();
// Installs the hook that sees system dialogs open (done by the first Answer* call too).
void WatchSystemDialogs();

// ---- Looking at windows ----
// The window (and any list dropped from one of this thread's combo boxes over it) as it is on the
// screen; empty when the capture fails.
Image32 CaptureWindow(HWND hwnd);
// A rectangle of the screen as it is (several windows together).
Image32 CaptureScreenRect(const RECT& r);
std::string CaptureScreenRectPng(const RECT& r, const std::string& name);
// The capture written to out/screens/<name> (the folder comes from VELMORA_SCREENS); returns the path.
std::string CaptureWindowPng(HWND hwnd, const std::string& name);
std::string ScreensDir();
// Colour of one screen pixel of a window's client area (0x00BBGGRR as GetPixel gives it).
COLORREF ClientPixel(HWND hwnd, POINT client);

}  // namespace wintest
