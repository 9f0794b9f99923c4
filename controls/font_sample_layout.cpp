/*
 * Plain arithmetic and pixel copying, with no drawing calls: it fits a name's ink into a list row,
 * widens 24-bit rows to opaque 32-bit pixels, and settles where a measured text lands.
 */
#include "controls/font_sample_layout.h"

#include <algorithm>

int32_t FontRowHeight = 20;

SamplePlacement PlaceFontSample(const InkBox& ink, int rowHeight) {
    SamplePlacement p;
    // A row of 20 leaves 20 - 2 * 3 = 14 rows for the ink; a row of 6 or less leaves none, and p
    // stays undrawable.
    const InkStretch s = StretchInk(ink, rowHeight - 2 * kSampleTop);
    if (!s.drawable) return p;
    p.width = s.width;
    p.height = s.height;
    p.drawable = true;
    return p;
}

void CopySampleOpaque(const uint8_t* rows, int surfaceWidth, int surfaceHeight, int stride, uint32_t* out,
                      int width, int height) {
    for (int y = 0; y < height; ++y) {
        uint32_t* o = out + static_cast<long>(y) * width;
        const bool haveRow = rows && y < surfaceHeight;
        const uint8_t* p = haveRow ? rows + static_cast<long>(y) * stride : nullptr;
        for (int x = 0; x < width; ++x) {
            if (p && x < surfaceWidth) {
                const uint8_t* px = p + 3 * x;
                o[x] = 0xFF000000u | uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0];
            } else {
                o[x] = 0xFF000000u;
            }
        }
    }
}

TextBox PlaceMeasuredText(const TextBox& layout, float bw, float bh, int centerFlags) {
    TextBox r = layout;
    if (centerFlags & kCenterHorizontally) r.X = layout.X + (layout.Width - bw) / 2;
    if (centerFlags & kCenterVertically) r.Y = layout.Y + (layout.Height - bh) / 2;
    r.Width = bw;
    r.Height = bh;
    // Centring a text wider than its box gives a negative shift: 120 in a box of 100 at X 0 starts
    // at -10, which is pulled back to 0 here.
    r.X = std::max(r.X, layout.X);
    r.Y = std::max(r.Y, layout.Y);
    r.Width = std::min(r.Width, layout.Width);
    r.Height = std::min(r.Height, layout.Height);
    r.Width += 1;
    return r;
}
