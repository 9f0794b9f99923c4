// The relief lighting's and the metal colouring's row loops for processors with AVX2
// (relief_wide.cpp, the one file built for it), each taking at least as many values a step as its
// SSE2 loop (relief_lighting.cpp, relief_metal.cpp). Each gives exactly the bytes of its SSE2 loop
// and returns where it stopped, for that loop to finish the row.
#pragma once

#include <cstddef>
#include <cstdint>

namespace relief {

// The diamond sums of DiamondRowSse2 into d[2 ..), 16 at a time while they fit in the row.
size_t DiamondRowAvx2(const uint8_t* r0, size_t n, uint16_t* d);

// LightRowSse2 16 pixels a step.
int LightRowAvx2(uint32_t* row, const uint16_t* d, int base, int x0, int x1, ptrdiff_t ax, ptrdiff_t ay,
                 ptrdiff_t ay2, int16_t light, float gain);

// The metal colouring's smoothing of pixels [x, x1) of row, eight a step (SmoothFour in
// relief_metal.cpp): m holds the mapped colours from pixel x on, with the rows above and below at
// up and down. Transparent pixels stay as they are.
int SmoothRowAvx2(uint32_t* row, const uint32_t* m, ptrdiff_t up, ptrdiff_t down, int x, int x1);

// The metal colouring's map of pixels [x, x1) of a window row, eight a step: out[i] = 0 for a
// transparent src[i], else ofGrey[grey[i]].
int MapGreyAvx2(const uint32_t* src, const uint8_t* grey, const uint32_t* ofGrey, uint32_t* out, int x, int x1);

// The luminance blur's greys of pixels [x, x1) of a row whose inked pixels all have their three
// channels alike, eight a step: dst[i] = table[256] for a transparent src[i], else table[its
// blue]. Stops early, where it returns, at eight pixels that hold one with unlike channels.
int GreysAvx2(const uint32_t* src, const uint32_t* table, uint8_t* dst, int x, int x1);

}  // namespace relief
