// Conversions and box growth that the 3D renderer's stage files share.
#pragma once
#include <emmintrin.h>

#include <cstdint>

#include "geometry/render3d_types.h"

namespace render3d {

// Float to int, truncating toward zero; NaN and values beyond about a billion saturate so that
// a degenerate projection can never make the conversion undefined.
inline int TruncI(float v) {
    // One conversion settles the usual values: it gives INT_MIN for NaN and for values beyond
    // the int range, and at least 2^30 in size exactly for the values that saturate.
    const int t = _mm_cvttss_si32(_mm_set_ss(v));
    if (t > -1073741824 && t < 1073741824) return t;
    if (!(v == v)) return 0;
    return v > 0 ? 1073741824 : -1073741824;
}
inline int FloorI(float v) {
    int t = TruncI(v);
    return v < static_cast<float>(t) ? t - 1 : t;
}

inline void Grow(CharBox& b, int x, int y) {
    if (x < b.Left) b.Left = x;
    if (x > b.Right) b.Right = x;
    if (y < b.Top) b.Top = y;
    if (y > b.Bottom) b.Bottom = y;
}

// p rotated about o by the angles whose sines and cosines are sin and cos (x, y, z): about y,
// then x, then z.
inline void RotateAbout(const float* sin, const float* cos, Vec3& p, const Vec3& o) {
    const float sx = sin[0], cx = cos[0], sy = sin[1], cy = cos[1], sz = sin[2], cz = cos[2];
    Vec3 a = p - o;
    float x1 = a.X * cy - a.Z * sy;
    float z1 = a.X * sy + a.Z * cy;
    float y2 = a.Y * cx + z1 * sx;
    float z2 = z1 * cx - a.Y * sx;
    float x3 = y2 * sz + x1 * cz;
    float y3 = y2 * cz - x1 * sz;
    p = Vec3(x3 + o.X, y3 + o.Y, z2 + o.Z);
}

// Four pixels of a colour plane row (12 bytes from c: blue, green, red each) as words with zero
// alpha bits: each pair of pixels read as eight bytes, the second pixel of a pair moved up by a
// byte. Reads 14 bytes: the 2 after the pixels are the next pixel's, or at a row's end the row's
// padding, the next row's or the alpha plane's, which follows the colour plane.
inline __m128i LoadColors4(const uint8_t* c) {
    const __m128i pairs = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c)),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(c + 6)));
    const __m128i first = _mm_set1_epi64x(0xFFFFFF), second = _mm_set1_epi64x(0xFFFFFF00000000);
    return _mm_or_si128(_mm_and_si128(pairs, first), _mm_and_si128(_mm_slli_epi64(pairs, 8), second));
}

}  // namespace render3d
