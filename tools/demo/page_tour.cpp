/*
 * Opens the property dialog once per entry of kStops and photographs one page each time.
 * RunPageTour sets a timer and enters the dialog; Walk then steps the strip, and Shoot captures it
 * and cancels, which lets the dialog call return and the loop move on. g_tour carries the current
 * stop into the callbacks and the result back out.
 */
#include "tools/demo/page_tour.h"

#include <windows.h>

#include <cstdio>

#include "framework/wstring.h"
#include "host/image_helpers.h"
#include "tools/demo/demo_windows.h"

namespace {

struct Stop {
    int kind;
    int steps;         // presses of Next
    const wchar_t* file;
};
// Kind and step go together: {10, 1, ...} opens a logo of kind 10 and presses Next once, while
// most kinds need two presses.
const Stop kStops[] = {
    {0, 2, L"demo-step2-relief.png"},  {1, 2, L"demo-step2-solid.png"},  {2, 2, L"demo-step2-simple.png"},
    {3, 2, L"demo-step2-cutout.png"},  {4, 2, L"demo-step2-edge.png"},   {8, 2, L"demo-step2-emboss.png"},
    {9, 2, L"demo-step2-edge2.png"},   {10, 1, L"demo-step2-metal.png"}, {5, 1, L"demo-rock.png"},
};

struct Tour {
    const Stop* stop = nullptr;
    std::wstring file;
    bool written = false;
} g_tour;

void CALLBACK Shoot(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND strip = FindStrip();
    if (!strip) return;
    RECT r;
    GetWindowRect(strip, &r);
    const Image32 shot = CaptureScreen(r);
    g_tour.written = SavePng(shot, WString(reinterpret_cast<const char16*>(g_tour.file.c_str())));
    // Posted after the capture, so the strip is still whole in the picture and closes once this
    // callback has returned.
    PostMessageW(strip, WM_COMMAND, IDCANCEL, 0);
}

void CALLBACK Walk(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND strip = FindStrip();
    if (!strip) return;
    StepStrip(strip, g_tour.stop->steps);
    // The pause lets the strip's loop handle what the steps left queued before the picture is
    // taken.
    SetTimer(nullptr, 0, 300, Shoot);
}

}  // namespace

int RunPageTour(PFN_Qx3DString_PropertyDialog dialog, PFN_Qx3DString_SetParam2 setParam,
                const std::wstring& screensDir) {
    HWND host = CreateWindowExW(0, L"STATIC", L"Velmora demo pages", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 800,
                                200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!host) return 0;
    int written = 0;
    for (const Stop& stop : kStops) {
        ParamW in{};
        in.Flags = VM_PARAM_KIND | VM_PARAM_TEXT;
        in.Kind = stop.kind;
        std::wstring text = L"Pages";
        in.Text = &text[0];
        LogoRecord record{};
        record.Data = setParam(nullptr, &in);
        if (!record.Data) continue;
        // Reset for each stop, so a picture written earlier cannot count for a stop whose Shoot
        // did not run.
        g_tour = Tour{};
        g_tour.stop = &stop;
        g_tour.file = screensDir + L"\\" + stop.file;
        SetForegroundWindow(host);
        SetTimer(nullptr, 0, 400, Walk);
        dialog(&record);
        GlobalFree(record.Data);
        if (g_tour.written) {
            ++written;
            std::printf("  %ls\n", stop.file);
        } else {
            std::printf("  %ls not written\n", stop.file);
        }
    }
    DestroyWindow(host);
    return written;
}
