// Screen lengths: every length meant for the screen is given in 96-dpi pixels and scaled by the
// screen's horizontal DPI, read once when the main dialog starts.
#pragma once
#include <cstdint>

// 96 until InitScreenDpi reads the screen.
extern int32_t ScreenDpiX;

// v x ScreenDpiX / 96 in 32-bit integers, truncated toward zero.
int ScaleDpi(int v);
