// Where a face-name sample's ink goes, and where a drawn text lands in its layout box: the
// arithmetic under MakeFontSample and DrawTextRequest.
#pragma once
#include <cstdint>

#include "controls/ink_box.h"

// Height of every face-name sample and of a row of the popup font list.
extern int32_t FontRowHeight;

constexpr int kFontSampleWidth = 250;
// The scratch surface a face name is written on before its ink is cut out.
constexpr int kSampleSurfaceWidth = 1000, kSampleSurfaceHeight = 200;
// The ink is stretched to the row less 3 pixels above and below, from 4 pixels in.
constexpr int kSampleLeft = 4, kSampleTop = 3;

// Destination of the ink on the sample; drawable is false when the ink has no size to stretch
// (none at all, or a single row or column): the sample then stays plain.
struct SamplePlacement {
    int x = kSampleLeft, y = kSampleTop, width = 0, height = 0;
    bool drawable = false;
};
SamplePlacement PlaceFontSample(const InkBox& ink, int rowHeight);

// The top-left width x height of a 24-bit top-down surface (blue, green, red; `stride` bytes a
// row) as opaque 32-bit pixels; what lies right of `width` is cut. Rows or columns the surface
// does not have come out opaque black.
void CopySampleOpaque(const uint8_t* rows, int surfaceWidth, int surfaceHeight, int stride, uint32_t* out,
                      int width, int height);

// A float rectangle, as the text drawing's layout and result boxes.
struct TextBox {
    float X = 0, Y = 0, Width = 0, Height = 0;
    bool operator==(const TextBox& o) const { return X == o.X && Y == o.Y && Width == o.Width && Height == o.Height; }
};

constexpr int kCenterHorizontally = 1, kCenterVertically = 2;

// Where a text measured bw x bh is drawn in `layout`: centred on the axes the flags ask for, kept
// inside the box (its left and top edge, its width and height) and one pixel wider, so a text
// exactly as wide as its box is not cut.
TextBox PlaceMeasuredText(const TextBox& layout, float bw, float bh, int centerFlags);
