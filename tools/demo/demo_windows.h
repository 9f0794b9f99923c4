// What the demo's dialog runs share: finding the strip the library opened, and taking a picture
// of part of the screen.
#pragma once
#include <windows.h>

#include <string>

#include "framework/image32.h"

std::wstring ClassOf(HWND h);
// The visible strip ("riro") of this thread, or none.
HWND FindStrip();
// The screen inside r, opaque.
Image32 CaptureScreen(const RECT& r);
