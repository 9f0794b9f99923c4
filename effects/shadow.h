// The text shadow: an offset copy of a text image in the shadow layer, either recoloured
// sharply (clear shadow) or blurred around the text box. Pure pixel code on Image32; the
// effect base wraps these with its own parameters, text box and message pump.
#pragma once

#include <cstdint>

#include <emmintrin.h>

#include "framework/image32.h"

class GaussBlur;
struct EffectParam;

// An ink box as the text mask leaves it: width = right - left, height = bottom - top.
struct ShadowBox {
    int left = -1, top = -1, right = -1, bottom = -1;
};

// The shadow fields of an effect's parameters.
struct ShadowStyle {
    int Type = 0;            // 0 none, 1 clear, 2 blurred
    uint32_t Color = 0;      // COLORREF: red in the low byte
    int Alpha = 128;         // 0..255
    float Angle = 135.0f;    // degrees clockwise from straight up
    int Distance = 50;       // percent of Size
    int Blur = 5;            // blur level
    int Size = 200;          // text size

    static ShadowStyle From(const EffectParam& p);
};

// Offset of the shadow: Size * Distance / 100 pixels in the direction of Angle (0 up, 90 right,
// 180 down; y grows downward).
void ShadowOffset(int size, int distance, float angle, float& dx, float& dy);

// Blur radius of a blurred shadow for a blur level and text size; at least 2.
int ShadowBlurRadius(int blurLevel, int size);

// Pixels the shadow moved by along its larger axis, rounded up: trunc(max(|dx|, |dy|) + 1).
int ShadowMargin(float dx, float dy);

// OverPixel of four pixels onto four opaque ones: each channel (s a + d (255 - a) + 127) / 255
// in 16-bit lanes, the division by 255 as (v + (v >> 8) + 1) >> 8, exact for every v up to
// 255 x 255 + 127; a clear source leaves the pixel and an opaque one replaces it, as the formula
// gives. A line or an opaque background under a text's edges, a character over another. Inlined:
// under the Windows x64 convention a call would save and restore the vector registers.
__attribute__((always_inline)) inline __m128i OverOpaque(__m128i dv, __m128i sv) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    const __m128i bias = _mm_set1_epi16(127), one = _mm_set1_epi16(1);
    auto half = [&](__m128i s16, __m128i d16) {
        // Each pixel's alpha in all four of its lanes.
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
        __m128i t = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s16, a), _mm_mullo_epi16(d16, _mm_sub_epi16(full, a))), bias);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), one), 8);
    };
    const __m128i lo = half(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
    const __m128i hi = half(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
    return _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
}

// Source-over of a non-premultiplied pixel onto another, as DrawImageOver draws each pixel.
inline uint32_t OverPixel(uint32_t dst, uint32_t src) {
    const uint32_t sa = src >> 24;
    if (sa == 255) return src;
    if (sa == 0) return dst;
    const uint32_t da = dst >> 24;
    if (da == 0) return src;
    if (da == 255) {
        // The weights are then sa and 255 - sa out of 255: the same bytes, without a division
        // by a varying alpha.
        uint32_t out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t sc = (src >> shift) & 0xFF, dc = (dst >> shift) & 0xFF;
            out |= ((sc * sa + dc * (255 - sa) + 127) / 255) << shift;
        }
        return out;
    }
    // Destination weight, in 1/255 units of alpha.
    const uint32_t dw = (da * (255 - sa) + 127) / 255;
    const uint32_t oa = sa + dw;
    uint32_t out = oa << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t sc = (src >> shift) & 0xFF, dc = (dst >> shift) & 0xFF;
        const uint32_t c = (sc * sa + dc * dw + oa / 2) / oa;
        out |= (c > 255 ? 255 : c) << shift;
    }
    return out;
}

// OverFour's four pixels one by one, out of line: it is rare.
__attribute__((noinline)) inline void OverFourEach(uint32_t* d, const uint32_t* s) {
    for (int i = 0; i < 4; ++i) d[i] = OverPixel(d[i], s[i]);
}

// d[i] = OverPixel(d[i], s[i]) for four pixels. Without arithmetic where the source is opaque or
// clear or the layer is clear, with it lane by lane where the layer is opaque; a pixel partly
// covering another partly covered one (a rare overlap of edges) takes OverPixel itself.
// Inlined: under the Windows x64 convention a call would save and restore the vector registers.
__attribute__((always_inline)) inline void OverFour(uint32_t* d, __m128i s) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(255);
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i sa = _mm_srli_epi32(s, 24), da = _mm_srli_epi32(dv, 24);
    const __m128i sClear = _mm_cmpeq_epi32(sa, zero);
    const __m128i take = _mm_andnot_si128(sClear, _mm_or_si128(_mm_cmpeq_epi32(sa, full), _mm_cmpeq_epi32(da, zero)));
    const __m128i plain = _mm_or_si128(take, sClear);
    __m128i out = _mm_or_si128(_mm_and_si128(take, s), _mm_andnot_si128(take, dv));
    if (_mm_movemask_epi8(plain) != 0xFFFF) {
        const __m128i mix = _mm_andnot_si128(plain, _mm_cmpeq_epi32(da, full));
        if (_mm_movemask_epi8(_mm_or_si128(plain, mix)) != 0xFFFF) {
            alignas(16) uint32_t src[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(src), s);
            OverFourEach(d, src);
            return;
        }
        out = _mm_or_si128(_mm_andnot_si128(mix, out), _mm_and_si128(mix, OverOpaque(dv, s)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
}

// Draws src onto dst at the fractional position (dx, dy), source-over, sampling bilinearly
// when the position is not whole. Parts falling outside dst are dropped.
void DrawImageOver(Image32& dst, const Image32& src, float dx, float dy);

// Every pixel with alpha > 0 gets the colour (COLORREF) and alpha * shadowAlpha / 255.
void TintShadow(Image32& layer, uint32_t colorRef, int shadowAlpha);

// The window a blurred shadow is worked in: 2 * radius around the text box, plus the margin
// on the sides the shadow moved to, at most 2000 pixels across (plus the margin when the shadow
// moved left or up) and always inside the layer. Empty (width or height <= 0) when there is
// nothing to blur.
struct ShadowRegion {
    int left = 0, top = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
};
ShadowRegion ShadowBlurRegion(const ShadowBox& text, int radius, float dx, float dy,
                              int layerWidth, int layerHeight);

// Blurs the alpha of the layer inside ShadowBlurRegion with the given radius and rewrites that
// window in the shadow colour with alpha = blurred alpha * shadowAlpha / 255. The blur pumps
// and can be interrupted through pump. Nothing changes when the box is at most 1 pixel in
// either direction, the region is empty or memory runs out.
void BlurShadow(Image32& layer, const ShadowBox& text, int radius, float dx, float dy,
                uint32_t colorRef, int shadowAlpha, GaussBlur& pump);

// The whole shadow step: unless pump reports an interruption, optionally clears the layer,
// draws image at the shadow offset, then tints it (clear shadow with tint) or blurs and
// recolours it (blurred shadow, whatever tint says).
void DrawShadow(Image32& shadowLayer, const Image32& image, const ShadowStyle& style,
                const ShadowBox& text, int clear, int tint, GaussBlur& pump);
