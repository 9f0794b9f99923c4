// The rock kind's stage: the texture tiled over the inked pixels, darkened in its hollows.
#include "effects/relief_stages.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>

#include "effects/relief_window.h"

using relief::i64;
using relief::InclusiveBoxInLayer;
using relief::Span;
using relief::Usable;

namespace {

// Pixels [x, x1) of a row whose texture columns do not wrap, four at a time, as the scalar loop
// of ApplyRockTexture colours them (306 h / 170 truncated is trunc(9 h / 5) exactly); pixels of
// alpha 0 stay as they are. Returns where it stopped.
int RockTextureRun(uint32_t* row, int x, int x1, const uint32_t* colour, const uint32_t* bumpAt,
                   const uint32_t* bumpBelow, bool bump) {
    const __m128i lowByte = _mm_set1_epi32(0xFF), alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= x1; x += 4, colour += 4, bumpAt += 4, bumpBelow += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const __m128i alpha = _mm_and_si128(p, alphaMask);
        const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
        if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
        __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour));
        if (bump) {
            const __m128i c = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bumpAt)), lowByte);
            const __m128i right =
                _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bumpAt + 1)), lowByte);
            const __m128i below =
                _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bumpBelow)), lowByte);
            __m128i hollow = _mm_sub_epi32(_mm_sub_epi32(_mm_add_epi32(c, c), right), below);
            hollow = _mm_and_si128(hollow, _mm_cmplt_epi32(hollow, zero));  // only hollows darken
            // The darkening d = -trunc(9 h / 5) = floor(n / 5) with n = -9 h in 0..4590, which is
            // (n * 52429) >> 18 exactly in that range.
            const __m128i n = _mm_sub_epi32(zero, _mm_add_epi32(_mm_slli_epi32(hollow, 3), hollow));
            const __m128i n16 = _mm_packs_epi32(n, n);
            const __m128i d = _mm_srli_epi16(_mm_mulhi_epu16(n16, _mm_set1_epi16(static_cast<short>(52429))), 2);
            // d of each pixel over its four channels, taken off the texel's bytes and held at 0.
            const __m128i pairs = _mm_unpacklo_epi16(d, d);
            const __m128i lo = _mm_subs_epu16(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi32(pairs, pairs));
            const __m128i hi = _mm_subs_epu16(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi32(pairs, pairs));
            t = _mm_packus_epi16(lo, hi);
        }
        const __m128i coloured = _mm_or_si128(_mm_andnot_si128(alphaMask, t), alpha);
        const __m128i out = _mm_or_si128(_mm_and_si128(clear, p), _mm_andnot_si128(clear, coloured));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), out);
    }
    return x;
}

}  // namespace

void ApplyRockTexture(Image32& layer, const IntRect& box, const Image32* texture) {
    if (!texture || !Usable(*texture) || !Usable(layer)) return;
    if (static_cast<i64>(box.right) - box.left < 2 || static_cast<i64>(box.bottom) - box.top < 2) return;
    const Span s = InclusiveBoxInLayer(box, layer.Width, layer.Height);
    if (s.Empty()) return;
    const int tw = texture->Width, th = texture->Height;
    const uint32_t* tex = texture->Pixels.data();
    const size_t texCount = texture->Pixels.size();
    // One row has no row below it: such a texture colours without the bump.
    const bool bump = th > 1;
    // The darkening of every hollow (2 c - right - below lies in -510..-1).
    int darken[511];
    for (int hollow = -510; hollow < 0; ++hollow) darken[hollow + 510] = static_cast<int>(306.0 * hollow / 170.0);
    // The texture column of the box's first pixel; it steps by one and wraps at tw.
    const int tx0 = static_cast<int>((static_cast<i64>(s.x0) - box.left) % tw);
    for (int y = s.y0; y < s.y1; ++y) {
        uint32_t* row = layer.Row(y);
        const i64 dyBox = static_cast<i64>(y) - box.top;
        const uint32_t* colour = tex + static_cast<size_t>(dyBox % th) * tw;
        const size_t bumpRow = bump ? static_cast<size_t>(dyBox % (th - 1)) * tw : 0;
        int tx = tx0;
        for (int x = s.x0; x < s.x1; ++x, tx = tx + 1 == tw ? 0 : tx + 1) {
            if (relief::VectorsOn && x + 4 <= s.x1) {
                // Up to where the texture column wraps, four pixels at a time.
                const int end = static_cast<int>(std::min<i64>(s.x1, static_cast<i64>(x) + (tw - tx)));
                const uint32_t* at = bump ? tex + bumpRow + tx : colour + tx;
                const int done = RockTextureRun(row, x, end, colour + tx, at, bump ? at + tw : at, bump);
                tx += done - x;
                x = done;
                if (x >= s.x1) break;
                if (tx == tw) tx = 0;
            }
            const uint32_t p = row[x];
            if ((p >> 24) == 0) continue;
            const uint32_t t = colour[tx];
            int b = static_cast<int>(t & 0xFF), g = static_cast<int>((t >> 8) & 0xFF),
                r = static_cast<int>((t >> 16) & 0xFF);
            if (bump) {
                // The right neighbour is the next pixel of the buffer (the next row's first pixel
                // for the last column); the row below always exists since by < th - 1.
                const size_t at = bumpRow + static_cast<size_t>(tx);
                const int c = static_cast<int>(tex[at] & 0xFF);
                const int right = static_cast<int>(tex[std::min(at + 1, texCount - 1)] & 0xFF);
                const int below = static_cast<int>(tex[at + tw] & 0xFF);
                const int hollow = 2 * c - right - below;
                if (hollow < 0) {
                    const int m = darken[hollow + 510];
                    b = std::max(0, b + m);
                    g = std::max(0, g + m);
                    r = std::max(0, r + m);
                }
            }
            row[x] = (p & 0xFF000000u) | static_cast<uint32_t>(b) | (static_cast<uint32_t>(g) << 8) |
                     (static_cast<uint32_t>(r) << 16);
        }
    }
}
