#include "effects/shadow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include <emmintrin.h>

#include "effects/gauss_blur.h"
#include "effects/layer_ink.h"
#include "effects/render_stats.h"
#include "host/effect_param.h"

namespace {

constexpr int kMaxBlurWindow = 2000;

// A layer whose pixel store does not match its size cannot be worked on safely.
bool Usable(const Image32& img) {
    return img.Width > 0 && img.Height > 0 &&
           img.Pixels.size() == size_t(img.Width) * size_t(img.Height);
}

int ClampAlpha(int a) { return a < 0 ? 0 : (a > 255 ? 255 : a); }

// d[x] = OverPixel(d[x], s[x]) for x0 <= x < x1, four pixels at a time. What a compose of text
// visits is mostly opaque sources (the inside of letters), which replace, and clear ones (the
// space between them), which leave; OverFour takes the rest.
void OverRow(uint32_t* d, const uint32_t* s, int x0, int x1) {
    int x = x0;
    const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(255);
    for (; x + 4 <= x1; x += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
        const __m128i sa = _mm_srli_epi32(sv, 24);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, opaque)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), sv);
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, zero)) == 0xFFFF) continue;
        OverFour(d + x, sv);
    }
    for (; x < x1; ++x) d[x] = OverPixel(d[x], s[x]);
}

} // namespace

ShadowStyle ShadowStyle::From(const EffectParam& p) {
    ShadowStyle s;
    s.Type = p.ShadowType;
    s.Color = uint32_t(p.ShadowColor);
    s.Alpha = p.ShadowAlpha;
    s.Angle = p.ShadowAngle;
    s.Distance = p.ShadowDistance;
    s.Blur = p.ShadowBlur;
    // Offset and blur radius both scale with the text size, so a style taken at one size does not
    // fit a render at another.
    s.Size = p.Size;
    return s;
}

void ShadowOffset(int size, int distance, float angle, float& dx, float& dy) {
    // The product is formed in 64 bits because two large ints could overflow. Size 200 with
    // distance 50 gives d = 100; at 135 degrees that is dx = 70.7 and dy = 70.7, right and down.
    const double d = double(float(int64_t(size) * int64_t(distance))) / 100.0;
    const double a = double(angle) * 3.1415927 / 180.0;
    dx = float(d * std::sin(a));
    dy = float(-d * std::cos(a));
}

int ShadowBlurRadius(int blurLevel, int size) {
    // Level 5 gives b = 25, and at size 200 the radius is 25 * 200 / 500 = 10. The floor of 2
    // catches negative levels.
    const int64_t b = std::max<int64_t>(int64_t(blurLevel) * 30 / 10 + 10, 2);
    const int64_t r = b * size / 500;
    if (r < 2) return 2;
    return r > 1000000 ? 1000000 : int(r);
}

int ShadowMargin(float dx, float dy) {
    const double m = std::max(std::fabs(double(dx)), std::fabs(double(dy))) + 1.0;
    // A whole offset gains a pixel too: 3.0 gives 4, while 70.7 gives 71. The comparison is false
    // for a NaN m, which then takes the limit instead of being cast to int.
    return m < 1e9 ? int(m) : 1000000000;
}

void DrawImageOver(Image32& dst, const Image32& src, float dx, float dy) {
    if (!Usable(dst) || !Usable(src) || !std::isfinite(dx) || !std::isfinite(dy)) return;
    const double fxFloor = std::floor(double(dx)), fyFloor = std::floor(double(dy));
    // Far-away positions draw nothing; keeps the integer offsets in range.
    if (fxFloor <= -double(src.Width) - 1 || fxFloor >= double(dst.Width) + 1 ||
        fyFloor <= -double(src.Height) - 1 || fyFloor >= double(dst.Height) + 1)
        return;
    // Only the part of src that may hold ink is drawn: the rest is transparent and changes nothing.
    const InkExtent ink = LayerInk(src);
    if (ink.Empty()) return;
    if (ink.Covers(src) && src.Width == dst.Width && src.Height == dst.Height) CountLayerPass();
    const int ix = int(fxFloor), iy = int(fyFloor);
    // Fractions in 1/256 pixel; the sample at (x - ix) weighs 256 - fx, the one left of it fx.
    int fx = int(std::lround((double(dx) - fxFloor) * 256.0));
    int fy = int(std::lround((double(dy) - fyFloor) * 256.0));
    int ox = ix, oy = iy;
    if (fx == 256) { fx = 0; ++ox; }
    if (fy == 256) { fy = 0; ++oy; }

    if (fx == 0 && fy == 0) {
        const int x0 = std::max(0, ox + ink.Left), x1 = std::min(dst.Width, ox + ink.Right);
        const int y0 = std::max(0, oy + ink.Top), y1 = std::min(dst.Height, oy + ink.Bottom);
        AddLayerInk(dst, x0, y0, x1, y1);
        for (int y = y0; y < y1; ++y) OverRow(dst.Row(y), src.Row(y - oy) - ox, x0, x1);
        return;
    }

    const uint32_t w00 = uint32_t(fx * fy), w10 = uint32_t((256 - fx) * fy);
    const uint32_t w01 = uint32_t(fx * (256 - fy)), w11 = uint32_t((256 - fx) * (256 - fy));
    // A destination pixel reads source columns x - ox - 1 and x - ox.
    const int x0 = std::max(0, ox + ink.Left), x1 = std::min(dst.Width, ox + ink.Right + 1);
    const int y0 = std::max(0, oy + ink.Top), y1 = std::min(dst.Height, oy + ink.Bottom + 1);
    AddLayerInk(dst, x0, y0, x1, y1);
    // Source pixels outside src read as transparent.
    auto srcRow = [&](int sy) { return sy >= 0 && sy < src.Height ? src.Row(sy) : nullptr; };
    for (int y = y0; y < y1; ++y) {
        const int sy = y - oy;
        const uint32_t* above = srcRow(sy - 1);
        const uint32_t* below = srcRow(sy);
        uint32_t* d = dst.Row(y);
        for (int x = x0; x < x1; ++x) {
            const int sx = x - ox;
            const bool hasLeft = sx >= 1 && sx - 1 < src.Width, hasRight = sx >= 0 && sx < src.Width;
            const uint32_t p00 = above && hasLeft ? above[sx - 1] : 0u, p10 = above && hasRight ? above[sx] : 0u;
            const uint32_t p01 = below && hasLeft ? below[sx - 1] : 0u, p11 = below && hasRight ? below[sx] : 0u;
            if (((p00 | p10 | p01 | p11) >> 24) == 0) continue;
            if (p00 == p10 && p00 == p01 && p00 == p11) {
                // Four equal samples mix to themselves (the weights sum to 65536): the inside of
                // a shape, most of what a blit of text visits.
                d[x] = OverPixel(d[x], p00);
                continue;
            }
            // Premultiplied bilinear mix; weights sum to 65536.
            uint64_t a = 0, c[3] = {0, 0, 0};
            const uint32_t px[4] = {p00, p10, p01, p11};
            const uint32_t wt[4] = {w00, w10, w01, w11};
            for (int k = 0; k < 4; ++k) {
                const uint64_t aw = uint64_t(px[k] >> 24) * wt[k];
                a += aw;
                c[0] += aw * (px[k] & 0xFF);
                c[1] += aw * ((px[k] >> 8) & 0xFF);
                c[2] += aw * ((px[k] >> 16) & 0xFF);
            }
            const uint32_t oa = uint32_t((a + 32768) >> 16);
            if (oa == 0) continue;
            uint32_t s = oa << 24;
            for (int k = 0; k < 3; ++k) {
                const uint64_t v = (c[k] + a / 2) / a;
                s |= uint32_t(v > 255 ? 255 : v) << (8 * k);
            }
            d[x] = OverPixel(d[x], s);
        }
    }
}

void TintShadow(Image32& layer, uint32_t colorRef, int shadowAlpha) {
    if (!Usable(layer)) return;
    const uint32_t rgb = ColorRefToPixel(colorRef);
    const uint32_t sa = uint32_t(ClampAlpha(shadowAlpha));
    // Transparent pixels stay as they are, so only the part that may hold ink is visited.
    const InkExtent ink = LayerInk(layer);
    if (ink.Covers(layer)) CountLayerPass();
    for (int y = ink.Top; y < ink.Bottom; ++y) {
        uint32_t* row = layer.Row(y);
        for (int x = ink.Left; x < ink.Right; ++x) {
            const uint32_t a = row[x] >> 24;
            if (a) row[x] = rgb | ((a * sa / 255) << 24);
        }
    }
}

ShadowRegion ShadowBlurRegion(const ShadowBox& text, int radius, float dx, float dy,
                              int layerWidth, int layerHeight) {
    ShadowRegion rg;
    const int64_t bw = int64_t(text.right) - text.left, bh = int64_t(text.bottom) - text.top;
    if (bw <= 1 || bh <= 1 || radius <= 0 || layerWidth <= 0 || layerHeight <= 0) return rg;
    const int64_t r2 = 2 * int64_t(radius);
    const int64_t m = ShadowMargin(dx, dy);
    // A shadow thrown left or up gets the margin on that side too, so none of it stays sharp.
    const int64_t extraX = dx < 0 ? m : 0, extraY = dy < 0 ? m : 0;
    // For a box from 100 to 300, radius 10 and dx = 70.7, m is 71: left is 80 and w is 311, ending
    // at 391, 20 past the moved edge. With dx = -70.7 left drops to 9 and w grows to 382, so the
    // right end stays at 391.
    int64_t left = std::max<int64_t>(int64_t(text.left) - r2 - extraX, 0);
    int64_t top = std::max<int64_t>(int64_t(text.top) - r2 - extraY, 0);
    int64_t w = std::min<int64_t>(bw + 2 * r2 + m, kMaxBlurWindow) + extraX;
    int64_t h = std::min<int64_t>(bh + 2 * r2 + m, kMaxBlurWindow) + extraY;
    // Only pixels that exist are read and written.
    w = std::min<int64_t>(w, int64_t(layerWidth) - left);
    h = std::min<int64_t>(h, int64_t(layerHeight) - top);
    // A box lying wholly past the layer's right or bottom edge ends here with a size of zero or
    // less.
    if (w <= 0 || h <= 0) return rg;
    rg.left = int(left);
    rg.top = int(top);
    rg.width = int(w);
    rg.height = int(h);
    return rg;
}

void BlurShadow(Image32& layer, const ShadowBox& text, int radius, float dx, float dy,
                uint32_t colorRef, int shadowAlpha, GaussBlur& pump) {
    if (!Usable(layer)) return;
    const ShadowRegion rg = ShadowBlurRegion(text, radius, dx, dy, layer.Width, layer.Height);
    if (rg.Empty()) return;
    const size_t stride = (size_t(rg.width) + 3) / 4 * 4;
    std::vector<uint8_t> plane;
    try {
        plane.resize(stride * size_t(rg.height));
    } catch (const std::bad_alloc&) {
        return;
    }
    // Inverted alpha: the blur treats outside the window as 255, i.e. transparent.
    for (int i = 0; i < rg.height; ++i) {
        const uint32_t* src = layer.Row(rg.top + i) + rg.left;
        uint8_t* dst = plane.data() + size_t(i) * stride;
        for (int j = 0; j < rg.width; ++j) dst[j] = uint8_t(255 - (src[j] >> 24));
    }
    pump.Blur(plane.data(), rg.width, rg.height, radius);

    const uint32_t rgb = ColorRefToPixel(colorRef);
    const uint32_t sa = uint32_t(ClampAlpha(shadowAlpha));
    AddLayerInk(layer, rg.left, rg.top, rg.left + rg.width, rg.top + rg.height);
    for (int i = 0; i < rg.height; ++i) {
        uint32_t* out = layer.Row(rg.top + i) + rg.left;
        const uint8_t* v = plane.data() + size_t(i) * stride;
        for (int j = 0; j < rg.width; ++j)
            out[j] = v[j] == 255 ? 0u : (rgb | (((255u - v[j]) * sa / 255) << 24));
    }
}

void DrawShadow(Image32& shadowLayer, const Image32& image, const ShadowStyle& style,
                const ShadowBox& text, int clear, int tint, GaussBlur& pump) {
    // Tested before the clear, so a render already interrupted leaves the previous shadow
    // untouched.
    if (pump.IsInterrupted()) return;
    float dx = 0, dy = 0;
    if (style.Type != 0) ShadowOffset(style.Size, style.Distance, style.Angle, dx, dy);
    if (clear) ClearLayerInk(shadowLayer);
    if (style.Type != 0) DrawImageOver(shadowLayer, image, dx, dy);
    if (style.Type == 1) {
        if (tint) TintShadow(shadowLayer, style.Color, style.Alpha);
    } else if (style.Type == 2) {
        const int r = ShadowBlurRadius(style.Blur, style.Size);
        // The layer goes in untinted, because the blur applies style.Alpha itself and a tint
        // before it would apply it twice. The box is the text's unmoved one; dx and dy stretch the
        // window to the moved copy.
        BlurShadow(shadowLayer, text, r, dx, dy, style.Color, style.Alpha, pump);
    }
}
