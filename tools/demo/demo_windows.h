// What the demo's dialog runs share: the host window, finding the library's windows, typing real
// keys, reading the stored logo back, and taking pictures of the screen.
#pragma once
#include <windows.h>

#include <string>

#include "framework/image32.h"
#include "host/velmora2.h"

std::wstring ClassOf(HWND h);
// A visible dialog of this thread with this caption, or null.
HWND FindDialog(const wchar_t* caption);
// The strip: the visible dialog captioned "riro".
HWND FindStrip();
// The strip's text palette: its child dialog holding the font selector.
HWND FindPage(HWND strip);
// A key pressed and let go (vk 0: the character `ch` itself) through the system's input.
void SendKey(WORD vk, wchar_t ch);
void TypeText(const wchar_t* text);
// The screen inside r, opaque.
Image32 CaptureScreen(const RECT& r);
// The strip at its template's size, so the pages under its placeholder are whole, stepped by its
// hidden Next button `steps` times and redrawn.
void StepStrip(HWND strip, int steps);
// The capture of a window as it is on the screen, written to <dir>\<name>; true when written.
bool SaveWindowShot(HWND h, const std::wstring& dir, const wchar_t* name);
// A visible, active top-level window of the demo standing in for a host's main window, 760 wide;
// none without a display.
HWND OpenDemoHost(int height);
// The text of a logo block through the UTF-16 parameter export; its kind in *kind when asked.
std::wstring StoredText(PFN_Qx3DString_GetParam2 getParam, void* block, int* kind = nullptr);
// A thread timer for the next step of a script.
UINT_PTR Later(UINT ms, TIMERPROC step);
