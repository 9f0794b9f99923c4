// The text shadow: an offset copy of a text image in the shadow layer, either recoloured
// sharply (clear shadow) or blurred around the text box. Pure pixel code on Image32; the
// effect base wraps these with its own parameters, text box and message pump.
#pragma once

#include <cstdint>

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
