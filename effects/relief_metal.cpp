// The metal kind's stages: the luminance blurred, mapped through the metal's colour ramp and
// smoothed, with the texture's bump; and the texture tiled into the text.
#include "effects/relief_stages.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <emmintrin.h>

#include "effects/cpu_features.h"
#include "effects/gauss_blur.h"
#include "effects/layer_ink.h"
#include "effects/metal_smooth.h"
#include "effects/relief_wide.h"
#include "effects/relief_window.h"
#include "effects/simd_sse2.h"

using relief::ClampByte;
using relief::i64;
using relief::InclusiveBoxInLayer;
using relief::Kept;
using relief::Span;
using relief::TruncSaturated;
using relief::Usable;
using relief::WindowMemory;

namespace {

// The luminance plane of the metal stage.
struct GreyMemory {
    std::vector<uint8_t> Plane;
};

// Key colours as red, green, blue: A0 A1 A2 (keys 0..6 by k mod 3), B0 B1 B2 (keys 7..13).
const uint8_t kMetalColors[7][6][3] = {
    {{196, 168, 41}, {100, 40, 20}, {252, 219, 106}, {50, 20, 20}, {252, 255, 178}, {245, 211, 52}},
    {{136, 136, 136}, {0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}, {136, 136, 136}},
    {{186, 91, 33}, {66, 24, 6}, {255, 204, 173}, {66, 24, 6}, {255, 204, 173}, {166, 88, 14}},
    {{103, 126, 106}, {34, 71, 54}, {153, 206, 214}, {34, 71, 54}, {153, 206, 214}, {103, 126, 106}},
    {{136, 136, 136}, {48, 48, 48}, {255, 255, 255}, {48, 48, 48}, {255, 255, 255}, {136, 136, 136}},
    {{122, 80, 56}, {43, 38, 34}, {153, 143, 131}, {35, 36, 30}, {153, 117, 103}, {122, 74, 51}},
    {{219, 223, 231}, {98, 93, 98}, {67, 65, 68}, {219, 223, 231}, {98, 93, 98}, {67, 65, 68}},
};

// Red goes into the low byte, whereas a layer pixel holds blue there. Key colours, the ramp and
// the smoothed sums all keep this order, so a result must pass through ColorRefToPixel before it
// is stored in a layer.
inline uint32_t ColorRef(int r, int g, int b) {
    return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

// The grey weights as tables of the same double products, summed in the same order.
// OfGrey holds the grey of each pixel whose three channels are alike (all the stages after the
// mask's single grey see), from those same sums and capped at 255, and at 256 the grey a
// transparent pixel takes (128); OfGrey32 holds the same in words, for the wide loops' reads.
struct GreyTables {
    double R[256], G[256], B[256];
    uint8_t OfGrey[257];
    uint32_t OfGrey32[257];
    GreyTables() {
        for (int v = 0; v < 256; ++v) {
            R[v] = 0.299 * v;
            G[v] = 0.587 * v;
            B[v] = 0.114 * v;
        }
        for (int v = 0; v < 256; ++v)
            OfGrey[v] = static_cast<uint8_t>(std::min(static_cast<int>(R[v] + G[v] + B[v]), 255));
        OfGrey[256] = 128;
        std::copy(OfGrey, OfGrey + 257, OfGrey32);
    }
};
const GreyTables& Grey() {
    static const GreyTables tables;
    return tables;
}

inline int PixelGrey(const GreyTables& t, uint32_t p) {
    return static_cast<int>(t.R[(p >> 16) & 0xFF] + t.G[(p >> 8) & 0xFF] + t.B[p & 0xFF]);
}
inline int PixelGrey(uint32_t p) { return PixelGrey(Grey(), p); }

// The grey of a pixel capped at 255: from OfGrey where its channels are alike.
inline int CappedGrey(const GreyTables& t, uint32_t p) {
    if (((p ^ (p >> 8)) & 0xFFFFu) == 0) return t.OfGrey[p & 0xFF];
    return std::min(PixelGrey(t, p), 255);
}

// A pixel's grey for the luminance blur: a transparent pixel's is OfGrey[256].
inline uint8_t GreyOrClear(const GreyTables& t, uint32_t p) {
    return (p >> 24) == 0 ? t.OfGrey[256] : static_cast<uint8_t>(CappedGrey(t, p));
}

// Four transparent pixels at p.
inline bool FourClear(const uint32_t* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(v, 24), _mm_setzero_si128())) == 0xFFFF;
}

// Sixteen transparent pixels at p.
inline bool SixteenClear(const uint32_t* p) {
    auto load = [&](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)); };
    const __m128i any = _mm_or_si128(_mm_or_si128(load(0), load(4)), _mm_or_si128(load(8), load(12)));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(any, 24), _mm_setzero_si128())) == 0xFFFF;
}


}  // namespace

// Fills all 14 entries in ascending position, the order MetalRamp::Build relies on. A kind outside
// 0 to 6 gets the colours of kind 0.
void MetalColorKeys(int metalKind, MetalKey keys[14]) {
    const int kind = (metalKind >= 0 && metalKind <= 6) ? metalKind : 0;
    const float step = 500.0f / 7.0f;
    for (int k = 0; k < 14; ++k) {
        // Positions run from 0 to 1000 in steps of about 71.4, truncated, with no key at 500: key
        // 6 lies at 428 and key 7 at 571, so the blend between the two halves is twice as wide as
        // the others.
        const float pos = k <= 6 ? static_cast<float>(k) * step
                                 : 500.0f + static_cast<float>(k - 6) * step;
        keys[k].Position = static_cast<int>(pos);
        // The upper half does not begin at its first colour: key 7 has 7 % 3 = 1 and so takes B1,
        // key 8 takes B2 and key 9 takes B0.
        const uint8_t* c = kMetalColors[kind][k <= 6 ? k % 3 : 3 + k % 3];
        keys[k].Color = ColorRef(c[0], c[1], c[2]);
    }
}

// Channels are clamped before packing, so a value such as 300 counts as 255 instead of spilling
// into the neighbouring channel.
int MetalGrey(int r, int g, int b) {
    return PixelGrey(static_cast<uint32_t>(ClampByte(b)) | (static_cast<uint32_t>(ClampByte(g)) << 8) |
                     (static_cast<uint32_t>(ClampByte(r)) << 16));
}

void MetalRamp::Build(const MetalKey* keys, int count) {
    // Every image of a metal builds the same table: the last one is kept with its keys.
    static struct {
        int Count = -1;
        MetalKey Keys[14];
        uint32_t Colors[256];
    } last;
    const bool keepable = count >= 0 && count <= 14;
    auto sameKey = [](const MetalKey& a, const MetalKey& b) { return a.Position == b.Position && a.Color == b.Color; };
    if (keepable && count == last.Count && std::equal(keys, keys + count, last.Keys, sameKey)) {
        std::memcpy(Colors, last.Colors, sizeof Colors);
        return;
    }
    for (int g = 0; g < 256; ++g) {
        if (count <= 0) {
            Colors[g] = 0;
            continue;
        }
        int i = 0;
        while (i < count && keys[i].Position * 255 / 1000 < g) ++i;
        const MetalKey& upper = keys[std::min(i, count - 1)];
        const MetalKey& lower = keys[std::max(i - 1, 0)];
        const int u = upper.Position * 255 / 1000;
        const int l = lower.Position * 255 / 1000;
        float t = 1.0f;
        if (u != l) t = 1.0f - static_cast<float>(std::abs(g - l)) / static_cast<float>(u - l);
        uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const float lc = static_cast<float>((lower.Color >> shift) & 0xFF);
            const float uc = static_cast<float>((upper.Color >> shift) & 0xFF);
            const float v = lc * t + uc * (1.0f - t);
            out |= static_cast<uint32_t>(ClampByte(static_cast<int>(v))) << shift;
        }
        Colors[g] = out;
    }
    if (keepable) {
        std::copy(keys, keys + count, last.Keys);
        std::memcpy(last.Colors, Colors, sizeof Colors);
        last.Count = count;
    }
}

// For a transparent pixel it returns false and leaves *out untouched, so the caller must test the
// result before using the colour.
bool MetalMapLuminance(const MetalRamp& ramp, uint32_t pixel, uint32_t* out) {
    if ((pixel >> 24) == 0) return false;
    *out = ramp.Colors[std::min(PixelGrey(pixel), 255)];
    return true;
}

// Averages the ramp colours of a pixel and its four direct neighbours, leaving out those that are
// transparent or outside the copy. The result is in ColorRef order; a transparent centre gives 0.
uint32_t MetalSmoothPixel(const Image32& copy, const MetalRamp& ramp, int x, int y) {
    static const int kNeighbours[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
    uint32_t centre = 0;
    if (!MetalMapLuminance(ramp, copy.At(x, y), &centre)) return 0;
    int count = 1;
    // The centre counts four times in all.
    int sr = 4 * static_cast<int>(centre & 0xFF), sg = 4 * static_cast<int>((centre >> 8) & 0xFF),
        sb = 4 * static_cast<int>((centre >> 16) & 0xFF);
    for (const auto& o : kNeighbours) {
        const int nx = x + o[0], ny = y + o[1];
        if (nx < 0 || ny < 0 || nx >= copy.Width || ny >= copy.Height) continue;
        uint32_t c;
        if (!MetalMapLuminance(ramp, copy.At(nx, ny), &c)) continue;
        ++count;
        sr += static_cast<int>(c & 0xFF);
        sg += static_cast<int>((c >> 8) & 0xFF);
        sb += static_cast<int>((c >> 16) & 0xFF);
    }
    // count already includes the centre once, so adding 3 gives it its full weight of 4. Two inked
    // neighbours make count 3 and the divisor 6.
    const int n = count + 3;
    return ColorRef(sr / n, sg / n, sb / n);
}

// Size 100 gives 3.5, truncated to 3, and size 200 gives 6. Sizes up to 83 end at the minimum of
// 2.
int MetalBlurRadius(int size) {
    const float r = 6.0f * static_cast<float>(size) / 200.0f + 0.5f;
    return std::max(TruncSaturated(r, 1.0e6f), 2);
}

namespace {

// The blurred grey of the window around the box, as MetalBlurLuminance leaves it in the layer:
// row y of the window at Plane + y * Stride, Width values.
struct GreyWindow {
    const uint8_t* Plane = nullptr;
    size_t Stride = 0;
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

// The capped grey of each pixel of a row of the layer's window, 128 for transparent ones: what
// the luminance blur reads, made as the blur takes each row in.
class GreyRows : public GaussBlur::RowSource {
public:
    GreyRows(const Image32& layer, int left, int top, int width, bool vectors)
        : layer_(layer), left_(left), top_(top), width_(width), vectors_(vectors) {}
    void Read(int y, uint8_t* dst) override {
        const GreyTables& grey = Grey();
        const uint32_t* src = layer_.Row(top_ + y) + left_;
        const int w = width_;
        int x = 0;
        if (vectors_ && Avx2On)
            while (x + 8 <= w) {
                x = relief::GreysAvx2(src, grey.OfGrey32, dst, x, w);
                if (x + 8 > w) break;
                // Eight that hold a pixel whose channels differ.
                for (const int end = x + 8; x < end; ++x)
                    dst[x] = GreyOrClear(grey, src[x]);
            }
        if (vectors_) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
            auto load = [&](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x + i)); };
            // The index of each of four pixels' grey in OfGrey (256 for a transparent
            // one), or false when an inked one has channels that differ.
            auto indices = [&](__m128i p, __m128i& index) {
                const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(p, alphaMask), zero);
                const __m128i alike = _mm_cmpeq_epi32(_mm_and_si128(_mm_xor_si128(p, _mm_srli_epi32(p, 8)), _mm_set1_epi32(0xFFFF)), zero);
                index = _mm_or_si128(_mm_andnot_si128(clear, _mm_and_si128(p, _mm_set1_epi32(0xFF))), _mm_and_si128(clear, _mm_set1_epi32(256)));
                return _mm_movemask_epi8(_mm_or_si128(alike, clear)) == 0xFFFF;
            };
            // Sixteen at a time where all are transparent (around the text), eight at a time
            // where every inked one is grey (the mask's grey, lit): their greys from the table.
            for (; x + 16 <= w; x += 16) {
                const __m128i p[4] = {load(0), load(4), load(8), load(12)};
                const __m128i any = _mm_and_si128(_mm_or_si128(_mm_or_si128(p[0], p[1]), _mm_or_si128(p[2], p[3])), alphaMask);
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(any, zero)) == 0xFFFF) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_set1_epi8(static_cast<char>(128)));
                    continue;
                }
                for (int half = 0; half < 2; ++half) {
                    const int at = x + 8 * half;
                    __m128i lo, hi;
                    if (indices(p[2 * half], lo) & indices(p[2 * half + 1], hi)) {
                        const __m128i i16 = _mm_packs_epi32(lo, hi);
                        dst[at + 0] = grey.OfGrey[_mm_extract_epi16(i16, 0)];
                        dst[at + 1] = grey.OfGrey[_mm_extract_epi16(i16, 1)];
                        dst[at + 2] = grey.OfGrey[_mm_extract_epi16(i16, 2)];
                        dst[at + 3] = grey.OfGrey[_mm_extract_epi16(i16, 3)];
                        dst[at + 4] = grey.OfGrey[_mm_extract_epi16(i16, 4)];
                        dst[at + 5] = grey.OfGrey[_mm_extract_epi16(i16, 5)];
                        dst[at + 6] = grey.OfGrey[_mm_extract_epi16(i16, 6)];
                        dst[at + 7] = grey.OfGrey[_mm_extract_epi16(i16, 7)];
                        continue;
                    }
                    for (int i = at; i < at + 8; ++i)
                        dst[i] = GreyOrClear(grey, src[i]);
                }
            }
        }
        if (vectors_)
            for (; x + 4 <= w; x += 4) {
                const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
                const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(p, 24), _mm_setzero_si128());
                const int clearBits = _mm_movemask_ps(_mm_castsi128_ps(clear));
                if (clearBits == 15) {
                    std::fill(dst + x, dst + x + 4, uint8_t{128});
                    continue;
                }
                // Every inked pixel of the four with its channels alike (the mask's grey, lit):
                // their greys straight from the table, the blue bytes packed side by side.
                const __m128i alike = _mm_cmpeq_epi32(_mm_and_si128(_mm_xor_si128(p, _mm_srli_epi32(p, 8)), _mm_set1_epi32(0xFFFF)),
                                                      _mm_setzero_si128());
                if (_mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(alike, clear))) == 15) {
                    __m128i blue = _mm_and_si128(p, _mm_set1_epi32(0xFF));
                    blue = _mm_packs_epi32(blue, blue);
                    const uint32_t four = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(blue, blue)));
                    for (int i = 0; i < 4; ++i)
                        dst[x + i] = (clearBits >> i) & 1 ? uint8_t{128} : grey.OfGrey[(four >> (8 * i)) & 0xFF];
                    continue;
                }
                for (int i = 0; i < 4; ++i)
                    dst[x + i] = GreyOrClear(grey, src[x + i]);
            }
        for (; x < w; ++x)
            dst[x] = GreyOrClear(grey, src[x]);
    }

private:
    const Image32& layer_;
    int left_, top_, width_;
    bool vectors_;
};

// Row y of the layer (within the window) takes the window's blurred grey in its colour.
void GreyBackRow(Image32& layer, const GreyWindow& window, int y, bool vectors) {
    uint32_t* dst = layer.Row(y) + window.Left;
    const uint8_t* v = window.Plane + static_cast<size_t>(y - window.Top) * window.Stride;
    const int w = window.Width;
    int x = 0;
    if (vectors) {
        // Each grey byte spread to blue, green and red under the pixel's alpha.
        const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        const __m128i rgbMask = _mm_set1_epi32(0x00FFFFFF);
        for (; x + 16 <= w; x += 16) {
            const __m128i g16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + x));
            const __m128i g8[2] = {_mm_unpacklo_epi8(g16, g16), _mm_unpackhi_epi8(g16, g16)};
            for (int q = 0; q < 4; ++q) {
                const __m128i g = q & 1 ? _mm_unpackhi_epi16(g8[q / 2], g8[q / 2]) : _mm_unpacklo_epi16(g8[q / 2], g8[q / 2]);
                __m128i* at = reinterpret_cast<__m128i*>(dst + x + 4 * q);
                const __m128i p = _mm_loadu_si128(at);
                _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(p, alphaMask), _mm_and_si128(g, rgbMask)));
            }
        }
        for (; x + 4 <= w; x += 4) {
            uint32_t four;
            std::memcpy(&four, v + x, 4);
            __m128i g = _mm_cvtsi32_si128(static_cast<int>(four));
            g = _mm_unpacklo_epi8(g, g);
            g = _mm_unpacklo_epi16(g, g);
            __m128i* at = reinterpret_cast<__m128i*>(dst + x);
            const __m128i p = _mm_loadu_si128(at);
            _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(p, alphaMask), _mm_and_si128(g, rgbMask)));
        }
    }
    for (; x < w; ++x)
        dst[x] = (dst[x] & 0xFF000000u) | (static_cast<uint32_t>(v[x]) * 0x010101u);
}

// Rows [y0, y1) of the window (clipped to it) take their blurred grey.
void GreyBackRows(Image32& layer, const GreyWindow& window, int y0, int y1) {
    const bool vectors = relief::VectorsOn;
    for (int y = std::max(y0, window.Top); y < std::min(y1, window.Top + window.Height); ++y)
        GreyBackRow(layer, window, y, vectors);
}

// The whole window takes the grey, transparent pixels too, so all of it counts as inked.
void GreyBack(Image32& layer, const GreyWindow& window) {
    AddLayerInk(layer, window.Left, window.Top, window.Left + window.Width, window.Top + window.Height);
    GreyBackRows(layer, window, window.Top, window.Top + window.Height);
}

// MetalBlurLuminance into plane; false when it changed nothing. Unless greyBack is set, the
// layer's colours and ink extent are left for the caller to replace (GreyBack) before it reads
// them.
bool BlurLuminanceWindow(Image32& layer, const IntRect& box, int radius, GaussBlur& blur,
                         std::vector<uint8_t>& plane, GreyWindow& window, bool greyBack) {
    if (!Usable(layer) || !box.HasInk()) return false;
    const i64 left = std::max<i64>(0, static_cast<i64>(box.left) - 10);
    const i64 top = std::max<i64>(0, static_cast<i64>(box.top) - 10);
    i64 w = std::min<i64>(layer.Width, static_cast<i64>(box.right) - box.left + 20);
    i64 h = std::min<i64>(layer.Height, static_cast<i64>(box.bottom) - box.top + 20);
    w = std::min<i64>(w, layer.Width - left);
    h = std::min<i64>(h, layer.Height - top);
    if (w <= 0 || h <= 0) return false;
    const size_t stride = (static_cast<size_t>(w) + 3) / 4 * 4;
    try {
        // Only the first w values of a row are written and read; the rest is stride padding.
        plane.resize(stride * static_cast<size_t>(h));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The blur reads each row's greys straight from the layer; rows it did not write (a radius
    // beyond its range, an interruption) keep the unblurred grey.
    GreyRows source(layer, static_cast<int>(left), static_cast<int>(top), static_cast<int>(w), relief::VectorsOn);
    const int blurred = radius > 0 ? blur.BlurInto(source, static_cast<int>(w), static_cast<int>(h), radius, plane.data(), stride, 0) : 0;
    for (int y = std::max(blurred, 0); y < static_cast<int>(h); ++y) source.Read(y, plane.data() + static_cast<size_t>(y) * stride);
    window.Plane = plane.data();
    window.Stride = stride;
    window.Left = static_cast<int>(left);
    window.Top = static_cast<int>(top);
    window.Width = static_cast<int>(w);
    window.Height = static_cast<int>(h);
    if (greyBack) GreyBack(layer, window);
    return true;
}

}  // namespace

void MetalBlurLuminance(Image32& layer, const IntRect& box, int radius, GaussBlur& blur) {
    Kept<GreyMemory> kept;
    GreyWindow window;
    if (kept.get()) BlurLuminanceWindow(layer, box, radius, blur, kept.get()->Plane, window, true);
}

// Shades a ColorRef colour by the local relief of the texture, using its blue channel as height. A
// missing texture, or one under 2 pixels either way, leaves the colour alone.
uint32_t MetalBump(uint32_t color, const Image32* texture, int x, int y, int boxLeft, int boxTop) {
    if (!texture || !Usable(*texture) || texture->Width < 2 || texture->Height < 2) return color;
    // The pattern repeats one short of the texture's size, because the texels to the right and
    // below are read too. With a width of 64, tx stays within 0 to 62 and tx + 1 is still a valid
    // column.
    const i64 pw = texture->Width - 1, ph = texture->Height - 1;
    i64 tx = (static_cast<i64>(x) - boxLeft) % pw;
    i64 ty = (static_cast<i64>(y) - boxTop) % ph;
    // The remainder is negative left of or above the box, which the grown area of ApplyMetalColors
    // can reach: -10 with pw = 63 becomes 53.
    if (tx < 0) tx += pw;
    if (ty < 0) ty += ph;
    const int c = PixelB(texture->At(static_cast<int>(tx), static_cast<int>(ty)));
    const int r = PixelB(texture->At(static_cast<int>(tx + 1), static_cast<int>(ty)));
    const int d = PixelB(texture->At(static_cast<int>(tx), static_cast<int>(ty + 1)));
    // Positive where the texel stands above its two neighbours, negative where it lies below them,
    // and 0 on a flat patch.
    const int b = 2 * c - r - d;
    if (b == 0) return color;
    int m;
    // Darkening is stronger than brightening: b = -20 changes each channel by -30, while b = 20
    // adds only 11.
    if (b < 0)
        m = static_cast<int>(static_cast<float>(b * 255) / 170.0f);
    else
        m = static_cast<int>(static_cast<float>(b * 100) / 170.0f);
    const int cr = ClampByte(static_cast<int>(color & 0xFF) + m);
    const int cg = ClampByte(static_cast<int>((color >> 8) & 0xFF) + m);
    const int cb = ClampByte(static_cast<int>((color >> 16) & 0xFF) + m);
    return ColorRef(cr, cg, cb);
}

namespace {

// The smoothing of the four pixels row[0..3] (see metal_smooth::SmoothBlock).
void SmoothFour(uint32_t* row, const uint32_t* m, ptrdiff_t up, ptrdiff_t down) {
    metal_smooth::SmoothBlock<Sse2Ops>(row, m, up, down);
}

}  // namespace

namespace {

// ApplyMetalColors; where window is given, the colours are mapped from its plane and only the
// layer's alpha is read there. With greyPending set each row of the window also takes its grey
// (GreyBackRows) just before it is smoothed, while the row is still in the cache.
void ColorMetal(Image32& layer, const IntRect& box, const MetalRamp& ramp, const Image32* texture,
                const GreyWindow* window, bool greyPending) {
    const bool pending = window && greyPending;
    // What the window's rows in [y0, y1) still owe the layer.
    auto greyBack = [&](int y0, int y1) {
        if (pending) GreyBackRows(layer, *window, y0, y1);
    };
    const int all0 = window ? window->Top : 0, all1 = window ? window->Top + window->Height : 0;
    if (pending)
        AddLayerInk(layer, window->Left, window->Top, window->Left + window->Width, window->Top + window->Height);
    if (!Usable(layer) || !box.HasInk()) return greyBack(all0, all1);
    // The mask inks only inside the text box; the luminance blur reached 10 beyond it.
    IntRect grown(static_cast<int>(std::max<i64>(static_cast<i64>(box.left) - 10, -1)),
                  static_cast<int>(std::max<i64>(static_cast<i64>(box.top) - 10, -1)),
                  static_cast<int>(std::min<i64>(static_cast<i64>(box.right) + 10, layer.Width)),
                  static_cast<int>(std::min<i64>(static_cast<i64>(box.bottom) + 10, layer.Height)));
    const Span s = InclusiveBoxInLayer(grown, layer.Width, layer.Height);
    if (s.Empty()) return greyBack(all0, all1);
    Kept<WindowMemory> kept;
    if (!kept.get()) return greyBack(all0, all1);
    // Every pixel of the box and the ring around it mapped once, before any is written; the top
    // bit marks the inked ones, and the ring outside the layer counts as transparent. Each row
    // is mapped just before the row above it is smoothed, into a ring of three rows that stays
    // in the cache.
    const int offsetX = s.x0 - 1, offsetY = s.y0 - 1;
    const int w = s.x1 - s.x0 + 2;
    std::vector<uint32_t>& mapped = kept.get()->Mapped;
    try {
        mapped.resize(static_cast<size_t>(w) * 3);
    } catch (const std::bad_alloc&) {
        return greyBack(all0, all1);
    }
    auto mappedRow = [&](int my) { return mapped.data() + static_cast<size_t>(my % 3) * w; };
    const GreyTables& grey = Grey();
    uint32_t ofGrey[256];
    for (int v = 0; v < 256; ++v) ofGrey[v] = ramp.Colors[grey.OfGrey[v]] | 0x80000000u;
    const int lx0 = std::max(offsetX, 0), lx1 = std::min(offsetX + w, layer.Width);
    auto mapRow = [&](int my) {
        uint32_t* dst = mappedRow(my);
        const int y = offsetY + my;
        if (y < 0 || y >= layer.Height || lx1 <= lx0) {
            std::fill(dst, dst + w, 0u);
            return;
        }
        std::fill(dst, dst + (lx0 - offsetX), 0u);
        std::fill(dst + (lx1 - offsetX), dst + w, 0u);
        const uint32_t* src = layer.Row(y);
        uint32_t* out = dst - offsetX;
        auto map = [&](int from, int to) {
            for (int x = from; x < to; ++x) {
                const uint32_t p = src[x];
                if ((p >> 24) == 0)
                    out[x] = 0u;
                else if (((p ^ (p >> 8)) & 0xFFFFu) == 0)
                    out[x] = ofGrey[p & 0xFF];
                else
                    out[x] = ramp.Colors[std::min(PixelGrey(grey, p), 255)] | 0x80000000u;
            }
        };
        int gx0 = lx1, gx1 = lx1;
        if (window && y >= window->Top && y < window->Top + window->Height) {
            gx0 = std::min(std::max(lx0, window->Left), lx1);
            gx1 = std::max(std::min(lx1, window->Left + window->Width), gx0);
        }
        map(lx0, gx0);
        if (gx0 < gx1) {
            // The layer's grey is the plane's value in each channel: its colour straight from it
            // (only the layer's alpha is read here, so a row that has not taken its grey yet
            // maps the same).
            const uint8_t* g = window->Plane + static_cast<size_t>(y - window->Top) * window->Stride - window->Left;
            int x = gx0;
            if (relief::VectorsOn && Avx2On) x = relief::MapGreyAvx2(src, g, ofGrey, out, x, gx1);
            if (relief::VectorsOn)
                for (; x + 4 <= gx1; x += 4) {
                    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
                    const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(p, 24), _mm_setzero_si128());
                    __m128i c = _mm_setzero_si128();
                    if (_mm_movemask_epi8(clear) != 0xFFFF)
                        c = _mm_andnot_si128(clear, _mm_set_epi32(static_cast<int>(ofGrey[g[x + 3]]), static_cast<int>(ofGrey[g[x + 2]]),
                                                                  static_cast<int>(ofGrey[g[x + 1]]), static_cast<int>(ofGrey[g[x]])));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), c);
                }
            for (; x < gx1; ++x) out[x] = (src[x] >> 24) == 0 ? 0u : ofGrey[g[x]];
        }
        map(gx1, lx1);
    };
    const bool clearRuns = relief::VectorsOn;
    const bool vectors = relief::VectorsOn && !texture;
    greyBack(all0, s.y0);
    mapRow(0);
    mapRow(1);
    for (int y = s.y0; y < s.y1; ++y) {
        const int my = y - offsetY;
        mapRow(my + 1);  // the row below, not smoothed yet
        greyBack(y, y + 1);
        uint32_t* row = layer.Row(y);
        const uint32_t* m = mappedRow(my) + (s.x0 - offsetX);
        const ptrdiff_t up = mappedRow(my - 1) - mappedRow(my), down = mappedRow(my + 1) - mappedRow(my);
        int x = s.x0;
        if (vectors && Avx2On) {
            const int from = x;
            x = relief::SmoothRowAvx2(row, m, up, down, x, s.x1);
            m += x - from;
        }
        if (vectors)
            for (; x + 4 <= s.x1; x += 4, m += 4) {
                if (x + 16 <= s.x1 && SixteenClear(row + x)) {
                    // Beside the text: transparent pixels stay as they are.
                    x += 12;
                    m += 12;
                    continue;
                }
                if (!FourClear(row + x)) SmoothFour(row + x, m, up, down);
            }
        for (; x < s.x1; ++x, ++m) {
            if ((row[x] >> 24) == 0) {
                if (clearRuns && x + 4 <= s.x1 && FourClear(row + x)) {
                    x += 3;
                    m += 3;
                }
                continue;
            }
            const uint32_t centre = m[0];
            int count = 4;
            int sr = 4 * static_cast<int>(centre & 0xFF), sg = 4 * static_cast<int>((centre >> 8) & 0xFF),
                sb = 4 * static_cast<int>((centre >> 16) & 0xFF);
            for (const uint32_t n : {m[up], m[-1], m[1], m[down]}) {
                if (!(n & 0x80000000u)) continue;
                ++count;
                sr += static_cast<int>(n & 0xFF);
                sg += static_cast<int>((n >> 8) & 0xFF);
                sb += static_cast<int>((n >> 16) & 0xFF);
            }
            uint32_t c;
            // The count is 4 to 8: division by each constant is a multiply, not a divide.
            switch (count) {
            case 8: c = ColorRef(sr / 8, sg / 8, sb / 8); break;
            case 7: c = ColorRef(sr / 7, sg / 7, sb / 7); break;
            case 6: c = ColorRef(sr / 6, sg / 6, sb / 6); break;
            case 5: c = ColorRef(sr / 5, sg / 5, sb / 5); break;
            default: c = ColorRef(sr / count, sg / count, sb / count); break;
            }
            if (texture) c = MetalBump(c, texture, x, y, box.left, box.top);
            row[x] = (row[x] & 0xFF000000u) | ColorRefToPixel(c);
        }
    }
    greyBack(std::max(s.y1, all0), all1);
}

}  // namespace

void ApplyMetalColors(Image32& layer, const IntRect& box, const MetalRamp& ramp,
                      const Image32* texture) {
    ColorMetal(layer, box, ramp, texture, nullptr, false);
}

namespace {

// ShadeMetal; with greyOnClear off the window's transparent pixels keep their colour and the
// layer its ink extent, unless the blur is interrupted.
void Shade(Image32& layer, const IntRect& box, int radius, const MetalRamp& ramp,
           const Image32* texture, GaussBlur& blur, bool greyOnClear) {
    Kept<GreyMemory> kept;
    GreyWindow window;
    // The layer takes the blurred grey row by row as the colouring reaches it.
    const bool blurred = kept.get() && BlurLuminanceWindow(layer, box, radius, blur, kept.get()->Plane, window, false);
    if (blur.IsInterrupted()) {
        if (blurred) GreyBack(layer, window);
        return;
    }
    ColorMetal(layer, box, ramp, texture, blurred ? &window : nullptr, greyOnClear);
}

}  // namespace

void ShadeMetal(Image32& layer, const IntRect& box, int radius, const MetalRamp& ramp,
                const Image32* texture, GaussBlur& blur) {
    Shade(layer, box, radius, ramp, texture, blur, true);
}

void ShadeMetalInk(Image32& layer, const IntRect& box, int radius, const MetalRamp& ramp,
                   const Image32* texture, GaussBlur& blur) {
    Shade(layer, box, radius, ramp, texture, blur, false);
}

// Replaces the colour of inked pixels with the texture, repeated from the box's top left corner,
// and keeps their alpha, so soft edges stay soft.
void TileTextureInto(Image32& layer, const IntRect& box, const Image32* texture) {
    if (!texture || !Usable(*texture) || !Usable(layer)) return;
    const Span s = InclusiveBoxInLayer(box, layer.Width, layer.Height);
    for (int y = s.y0; y < s.y1; ++y) {
        uint32_t* row = layer.Row(y);
        // Only one texel is read per pixel, so the full height can be the period. A negative
        // remainder is not corrected here, so the span must not start before the box.
        const int ty = static_cast<int>((static_cast<i64>(y) - box.top) % texture->Height);
        for (int x = s.x0; x < s.x1; ++x) {
            if ((row[x] >> 24) == 0) continue;
            const int tx = static_cast<int>((static_cast<i64>(x) - box.left) % texture->Width);
            row[x] = (row[x] & 0xFF000000u) | (texture->At(tx, ty) & 0x00FFFFFFu);
        }
    }
}
