// The emboss kind's stage: a 3 x 3 kernel turned by the light's angle, convolved over the inked
// pixels from a window copy of the layer.
#include "effects/relief_stages.h"

#include <emmintrin.h>

#include <cmath>
#include <cstddef>

#include "effects/relief_window.h"

using relief::i64;
using relief::InclusiveBoxInLayer;
using relief::Kept;
using relief::LayerWindow;
using relief::Span;
using relief::Usable;
using relief::WindowMemory;

void EmbossWeights::Make(float angleDegrees) {
    double a = std::isfinite(angleDegrees) ? std::fmod(static_cast<double>(angleDegrees), 360.0) : 0.0;
    if (a < 0) a += 360.0;
    const int sector = static_cast<int>(a / 45.0) % 8;
    static const float kRing[8] = {1, 1, 1, 0, -1, -1, -1, 0};
    for (int i = 0; i < 8; ++i) Weights[(i + sector) % 8] = kRing[i];
    Weights[8] = 0.0f;
}

uint32_t EmbossConvolvePixel(const Image32& copy, int x, int y, const EmbossWeights& kernel) {
    // Ring order clockwise from the top left, then the centre.
    static const int kOffsets[9][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1},
                                       {0, 1},   {-1, 1}, {-1, 0}, {0, 0}};
    const uint32_t centre = copy.At(x, y);
    float sb = 0, sg = 0, sr = 0;
    for (int i = 0; i < 9; ++i) {
        const float w = kernel.Weights[i];
        if (w == 0.0f) continue;
        const int nx = x + kOffsets[i][0], ny = y + kOffsets[i][1];
        uint32_t p = centre;
        if (nx >= 0 && ny >= 0 && nx < copy.Width && ny < copy.Height) {
            const uint32_t n = copy.At(nx, ny);
            if (n >> 24) p = n;
        }
        sb += static_cast<float>(p & 0xFF) * w;
        sg += static_cast<float>((p >> 8) & 0xFF) * w;
        sr += static_cast<float>((p >> 16) & 0xFF) * w;
    }
    auto channel = [](float s) {
        const float v = s + 128.0f;
        return static_cast<uint32_t>(v < 0.0f ? 0 : (v > 255.0f ? 255 : static_cast<int>(v)));
    };
    return channel(sb) | (channel(sg) << 8) | (channel(sr) << 16);
}

namespace {

// The six-tap emboss of ApplyEmboss on the first n pixels of a row, four at a time; src is the
// window copy at the row's first pixel, plus and minus the copy offsets of the +1 and -1 taps.
// Returns where it stopped. Neighbours that are transparent take the centre; the sums of three
// bytes less three bytes plus 128 fit 16 bits and packing them to bytes clamps them as the
// scalar loop does; transparent pixels stay as they are and alpha is kept.
int EmbossRowSse2(uint32_t* row, const uint32_t* src, int n, const ptrdiff_t* plus, const ptrdiff_t* minus) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i mid = _mm_set1_epi16(128);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    auto load = [](const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i own = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i ownClear = _mm_cmpeq_epi32(_mm_srli_epi32(own, 24), zero);
        // Four transparent pixels (much of the text box) stay as they are.
        if (_mm_movemask_epi8(ownClear) == 0xFFFF) continue;
        const uint32_t* c = src + i;
        const __m128i centre = load(c);
        auto pick = [&](__m128i v) {
            const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(v, 24), zero);
            return _mm_or_si128(_mm_and_si128(clear, centre), _mm_andnot_si128(clear, v));
        };
        __m128i up[3], down[3];
        for (int t = 0; t < 3; ++t) {
            up[t] = load(c + plus[t]);
            down[t] = load(c + minus[t]);
        }
        // Where every tap is inked (most of the text) none takes the centre.
        const __m128i least = _mm_min_epu8(_mm_min_epu8(_mm_min_epu8(up[0], up[1]), _mm_min_epu8(up[2], down[0])),
                                           _mm_min_epu8(down[1], down[2]));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(least, 24), zero)) != 0) {
            for (int t = 0; t < 3; ++t) {
                up[t] = pick(up[t]);
                down[t] = pick(down[t]);
            }
        }
        __m128i upLo = mid, upHi = mid, downLo = zero, downHi = zero;
        for (int t = 0; t < 3; ++t) {
            const __m128i a = up[t], b = down[t];
            upLo = _mm_add_epi16(upLo, _mm_unpacklo_epi8(a, zero));
            upHi = _mm_add_epi16(upHi, _mm_unpackhi_epi8(a, zero));
            downLo = _mm_add_epi16(downLo, _mm_unpacklo_epi8(b, zero));
            downHi = _mm_add_epi16(downHi, _mm_unpackhi_epi8(b, zero));
        }
        const __m128i sums = _mm_packus_epi16(_mm_sub_epi16(upLo, downLo), _mm_sub_epi16(upHi, downHi));
        const __m128i embossed = _mm_or_si128(_mm_and_si128(own, alpha), _mm_andnot_si128(alpha, sums));
        const __m128i out = _mm_or_si128(_mm_and_si128(ownClear, own), _mm_andnot_si128(ownClear, embossed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), out);
    }
    return i;
}

}  // namespace

void ApplyEmboss(Image32& layer, const IntRect& box, const EmbossWeights& kernel) {
    if (!Usable(layer)) return;
    if (static_cast<i64>(box.right) - box.left < 2 || static_cast<i64>(box.bottom) - box.top < 2) return;
    const Span s = InclusiveBoxInLayer(box, layer.Width, layer.Height);
    if (s.Empty()) return;
    Kept<WindowMemory> kept;
    if (!kept.get()) return;
    LayerWindow& win = kept.get()->Window;
    if (!win.Make(layer, s)) return;
    // The non-zero taps as offsets in the copy. Their weights are whole numbers for every angle,
    // so integer sums give the float sums exactly.
    static const int kOffsets[9][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1},
                                       {0, 1},   {-1, 1}, {-1, 0}, {0, 0}};
    ptrdiff_t tapOffset[9];
    int tapWeight[9];
    int taps = 0;
    for (int i = 0; i < 9; ++i) {
        if (kernel.Weights[i] == 0.0f) continue;
        tapOffset[taps] = static_cast<ptrdiff_t>(kOffsets[i][1]) * win.Copy.Width + kOffsets[i][0];
        tapWeight[taps] = static_cast<int>(kernel.Weights[i]);
        ++taps;
    }
    auto channel = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    // Every angle's kernel is three taps of +1 and three of -1: those sums need neither the tap
    // table nor the products, which the cross build checks on every access.
    ptrdiff_t plus[3] = {0, 0, 0}, minus[3] = {0, 0, 0};
    int plusCount = 0, minusCount = 0;
    for (int t = 0; t < taps; ++t) {
        if (tapWeight[t] == 1 && plusCount < 3) plus[plusCount++] = tapOffset[t];
        else if (tapWeight[t] == -1 && minusCount < 3) minus[minusCount++] = tapOffset[t];
        else plusCount = minusCount = -1;
        if (plusCount < 0) break;
    }
    if (taps == 6 && plusCount == 3 && minusCount == 3) {
        const ptrdiff_t p0 = plus[0], p1 = plus[1], p2 = plus[2];
        const ptrdiff_t m0 = minus[0], m1 = minus[1], m2 = minus[2];
        const bool vector = relief::VectorsOn;
        for (int y = s.y0; y < s.y1; ++y) {
            uint32_t* row = layer.Row(y) + s.x0;
            const uint32_t* src = win.At(s.x0, y);
            const int n = s.x1 - s.x0;
            int i = vector ? EmbossRowSse2(row, src, n, plus, minus) : 0;
            for (src += i; i < n; ++i, ++src) {
                const uint32_t own = row[i];
                if ((own >> 24) == 0) continue;
                const uint32_t centre = *src;
                auto at = [src, centre](ptrdiff_t o) {
                    const uint32_t v = src[o];
                    return (v >> 24) ? v : centre;
                };
                const uint32_t a0 = at(p0), a1 = at(p1), a2 = at(p2);
                const uint32_t b0 = at(m0), b1 = at(m1), b2 = at(m2);
                auto sum = [&](int shift) {
                    const int up = static_cast<int>(((a0 >> shift) & 0xFF) + ((a1 >> shift) & 0xFF) + ((a2 >> shift) & 0xFF));
                    const int down = static_cast<int>(((b0 >> shift) & 0xFF) + ((b1 >> shift) & 0xFF) + ((b2 >> shift) & 0xFF));
                    return up - down + 128;
                };
                row[i] = (own & 0xFF000000u) | channel(sum(0)) | (channel(sum(8)) << 8) | (channel(sum(16)) << 16);
            }
        }
        return;
    }
    for (int y = s.y0; y < s.y1; ++y) {
        uint32_t* row = layer.Row(y);
        const uint32_t* src = win.At(s.x0, y);
        for (int x = s.x0; x < s.x1; ++x, ++src) {
            if ((row[x] >> 24) == 0) continue;
            const uint32_t centre = *src;
            int sb = 0, sg = 0, sr = 0;
            for (int t = 0; t < taps; ++t) {
                const uint32_t n = src[tapOffset[t]];
                const uint32_t p = (n >> 24) ? n : centre;
                sb += static_cast<int>(p & 0xFF) * tapWeight[t];
                sg += static_cast<int>((p >> 8) & 0xFF) * tapWeight[t];
                sr += static_cast<int>((p >> 16) & 0xFF) * tapWeight[t];
            }
            row[x] = (row[x] & 0xFF000000u) | channel(sb + 128) | (channel(sg + 128) << 8) | (channel(sr + 128) << 16);
        }
    }
}
