/*
 * Finds the smallest box around a picture's ink and scales such a box to a given row height.
 */
#include "controls/ink_box.h"

InkBox FindInk(const uint8_t* rows, int width, int height, int stride, InkRule rule) {
    InkBox box;
    if (!rows) return box;
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = rows + static_cast<long>(y) * stride;
        for (int x = 0; x < width; ++x, p += 3) {
            bool ink = false;
            switch (rule) {
            case InkRule::NotWhite: ink = p[0] != 255; break;
            case InkRule::Dark: ink = p[0] <= 128; break;
            case InkRule::Light: ink = p[2] >= 128; break;
            }
            if (!ink) continue;
            // The box starts inside out (left 100000, right -100000), so the first ink pixel sets
            // all four edges.
            if (x < box.left) box.left = x;
            if (x > box.right) box.right = x;
            if (y < box.top) box.top = y;
            if (y > box.bottom) box.bottom = y;
        }
    }
    return box;
}

InkStretch StretchInk(const InkBox& box, int height) {
    InkStretch s;
    if (box.empty()) return s;
    const int w = box.right - box.left, h = box.bottom - box.top;
    if (w <= 0 || h <= 0 || height <= 0) return s;
    s.height = height;
    // Ink from 10 to 110 across and 20 to 70 down has w 100 and h 50; at height 14 the width is
    // 100 * 14 / 50 = 28. Ink so narrow that this rounds to 0 is not drawable.
    s.width = static_cast<int>(static_cast<long long>(w) * height / h);
    s.drawable = s.width > 0;
    return s;
}
