// The metal colouring's smoothing of one vector of pixels, for any vector width (the operations V
// of simd_sse2.h or simd_avx2.h): relief_metal.cpp takes it four pixels a step, relief_wide.cpp
// eight. A template of V alone, so each file's build of it stays its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace metal_smooth {

// The smoothing of the pixels row[0 .. V::kWidth / 4), as the pixel loop works it out, in 16-bit
// lanes: each colour channel of an inked pixel is (4 centre + its inked neighbours) divided by 4
// plus their count; transparent pixels stay as they are. m holds the mapped colours of those
// pixels (the top bit marks the inked ones), with the rows above and below at up and down. The
// sums are at most 8 * 255, where the high half of the product with ceil(65536 / n) is exactly
// the quotient by n (n = 4..8).
template <class V>
inline void SmoothBlock(uint32_t* row, const uint32_t* m, ptrdiff_t up, ptrdiff_t down) {
    using T = typename V::T;
    const T px = V::Load(row);
    const T zero = V::Zero();
    const T rgb = V::Set32(0x00FFFFFF);
    const T centre = V::And(V::Load(m), rgb);
    const T clear = V::CmpEq32(V::Srli32(px, 24), zero);
    T count = V::Set32(4);
    T lo = V::Slli16(V::Lo8(centre, zero), 2);
    T hi = V::Slli16(V::Hi8(centre, zero), 2);
    for (const uint32_t* at : {m + up, m - 1, m + 1, m + down}) {
        const T n = V::Load(at);
        // The top bit marks an inked neighbour.
        const T inked = V::Srai32(n, 31);
        count = V::Sub32(count, inked);
        const T c = V::And(V::And(n, rgb), inked);
        lo = V::Add16(lo, V::Lo8(c, zero));
        hi = V::Add16(hi, V::Hi8(c, zero));
    }
    if (V::AllSet(V::CmpEq32(count, V::Set32(8)))) {
        // Every neighbour inked (the inside of the text): a division by 8 for all of them.
        lo = V::Srli16(lo, 3);
        hi = V::Srli16(hi, 3);
    } else {
        T magic = zero;
        static const int kMagic[5] = {16384, 13108, 10923, 9363, 8192};
        for (int n = 4; n <= 8; ++n) magic = V::Or(magic, V::And(V::CmpEq32(count, V::Set32(n)), V::Set32(kMagic[n - 4])));
        // Each pixel's multiplier in its four 16-bit lanes.
        magic = V::Or(magic, V::Slli32(magic, 16));
        lo = V::MulHiU16(lo, V::Lo32(magic, magic));
        hi = V::MulHiU16(hi, V::Hi32(magic, magic));
    }
    // COLORREF (red low) to the layer's blue, green, red, under the pixels' own alpha.
    const T c = V::PackU16(lo, hi);
    const T g = V::And(c, V::Set32(0x0000FF00));
    const T r = V::Slli32(V::And(c, V::Set32(0xFF)), 16);
    const T b = V::And(V::Srli32(c, 16), V::Set32(0xFF));
    const T alpha = V::And(px, V::Set32(static_cast<int>(0xFF000000u)));
    const T lit = V::Or(V::Or(alpha, g), V::Or(r, b));
    V::Store(row, V::Or(V::And(clear, px), V::AndNot(clear, lit)));
}

}  // namespace metal_smooth
