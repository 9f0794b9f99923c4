#include "controls/screen_scale.h"

int32_t ScreenDpiX = 96;

int ScaleDpi(int v) {
    // Wraps as 32-bit arithmetic does instead of overflowing (no screen length comes near it).
    const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(v) * static_cast<uint32_t>(ScreenDpiX));
    return product / 96;
}
