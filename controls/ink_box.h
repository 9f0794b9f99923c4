// The ink of a face-name sample drawn large on a scratch surface: the bounding box of the pixels
// that count as ink, and the stretch of that box onto a row of fixed height.
#pragma once
#include <cstdint>

enum class InkRule {
    NotWhite,  // any pixel whose blue byte is not 255 (edge pixels count)
    Dark,      // blue byte 128 or less
    Light,     // red byte 128 or more (light text on a dark or coloured background)
};

// Right and bottom are the last inked column and row; empty() when nothing is ink.
struct InkBox {
    int left = 100000, top = 100000, right = -100000, bottom = -100000;
    bool empty() const { return right < left || bottom < top; }
};

// rows: top-down 24-bit pixels (blue, green, red), `stride` bytes apart.
InkBox FindInk(const uint8_t* rows, int width, int height, int stride, InkRule rule);

// Where the box lands when stretched to `height` rows keeping its aspect ratio (width from the box
// without its last row and column, as the stretch of width + 1 by height + 1 source pixels).
// drawable is false for an empty box or one of a single row or column, which have no ratio.
struct InkStretch {
    int width = 0, height = 0;
    bool drawable = false;
};
InkStretch StretchInk(const InkBox& box, int height);
