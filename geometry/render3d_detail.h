// Conversions and box growth that the 3D renderer's stage files share.
#pragma once
#include <emmintrin.h>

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

}  // namespace render3d
