// The relief kind's lighting: a height map from the text's blurred alpha, then every inked pixel
// brightened or darkened by the slope of the heights toward the light.
#include "effects/relief_stages.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "effects/cpu_features.h"
#include "effects/gauss_blur.h"
#include "effects/relief_wide.h"
#include "effects/relief_window.h"

using relief::ClampByte;
using relief::i64;
using relief::Kept;
using relief::TruncSaturated;
using relief::Usable;

int ReliefLightValue(int strength) {
    const float l = static_cast<float>(strength) * 408.0f / 100.0f + 32.0f;
    return TruncSaturated(l, 1.0e6f);
}

float ReliefGain(int depth) {
    float g = 255.0f;
    if (depth > 2) g = 255.0f / (static_cast<float>(depth) * 0.8f);
    return g * 6.0f;
}

void ReliefDirectionStep(int direction, int* dx, int* dy) {
    switch (direction) {
    case 1: *dx = 1; *dy = -1; break;
    case 2: *dx = 1; *dy = 1; break;
    case 3: *dx = -1; *dy = 1; break;
    default: *dx = -1; *dy = -1; break;
    }
}

// ---------------------------------------------------------------------------------------------
// The height map

namespace {

// Inverted alpha of a window of the image: the blur's outside value of 255 then means "no ink".
class InvertedAlphaRows : public GaussBlur::RowSource {
public:
    InvertedAlphaRows(const Image32& image, int left, int top, int width)
        : image_(image), left_(left), top_(top), width_(width) {}
    void Read(int y, uint8_t* dst) override {
        const uint32_t* src = image_.Row(top_ + y) + left_;
        int x = 0;
        // Sixteen alphas at a time: shifted down, packed to bytes (they fit), inverted.
        const __m128i ones = _mm_set1_epi8(-1);
        auto alpha4 = [&](int i) {
            return _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x + i)), 24);
        };
        for (; x + 16 <= width_; x += 16) {
            const __m128i a01 = _mm_packs_epi32(alpha4(0), alpha4(4));
            const __m128i a23 = _mm_packs_epi32(alpha4(8), alpha4(12));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_xor_si128(_mm_packus_epi16(a01, a23), ones));
        }
        for (; x < width_; ++x) dst[x] = static_cast<uint8_t>(255 - (src[x] >> 24));
    }

private:
    const Image32& image_;
    int left_, top_, width_;
};

// The height map into out, keeping out's memory; false (out empty) when there is none.
bool BuildHeightMap(const Image32& image, const IntRect& box, int radius, GaussBlur& blur,
                    HeightMap& out) {
    out.Left = out.Top = out.Width = out.Height = out.Stride = 0;
    if (!Usable(image) || !box.HasInk()) return false;
    // A negative radius would shrink the box below the text; it only means "no blur".
    const i64 grow = std::max(radius, 0);
    const i64 left = std::max<i64>(0, box.left - grow);
    const i64 top = std::max<i64>(0, box.top - grow);
    i64 w = std::min<i64>(image.Width, static_cast<i64>(box.right) - box.left + 2 * grow);
    i64 h = std::min<i64>(image.Height, static_cast<i64>(box.bottom) - box.top + 2 * grow);
    w = std::min<i64>(w, image.Width - left);
    h = std::min<i64>(h, image.Height - top);
    if (w <= 0 || h <= 0) return false;

    constexpr int P = HeightMap::kPad;
    const size_t stride = static_cast<size_t>(w + 2 * P);
    try {
        out.Plane.resize(stride * static_cast<size_t>(h + 2 * P));
    } catch (const std::bad_alloc&) {
        out.Plane = std::vector<uint8_t>();
        return false;
    }
    uint8_t* const plane = out.Plane.data();
    // The border of zeros: P rows above and below, P columns either side.
    std::fill(plane, plane + stride * P, uint8_t{0});
    std::fill(plane + stride * static_cast<size_t>(h + P), plane + out.Plane.size(), uint8_t{0});
    for (i64 y = 0; y < h; ++y) {
        uint8_t* row = plane + stride * static_cast<size_t>(y + P);
        std::fill(row, row + P, uint8_t{0});
        std::fill(row + P + w, row + stride, uint8_t{0});
    }
    // Heights are 255 minus the blur of the inverted alpha. Rows the blur did not write (it
    // refuses radii outside its range, and stops when interrupted) keep the unblurred value:
    // the alpha itself.
    InvertedAlphaRows source(image, static_cast<int>(left), static_cast<int>(top), static_cast<int>(w));
    uint8_t* const first = plane + stride * P + P;
    const int blurred = blur.BlurInto(source, static_cast<int>(w), static_cast<int>(h), radius,
                                      first, stride, 255);
    for (i64 y = blurred; y < h; ++y) {
        const uint32_t* src = image.Row(static_cast<int>(top + y)) + left;
        uint8_t* dst = first + stride * static_cast<size_t>(y);
        for (i64 x = 0; x < w; ++x) dst[x] = PixelA(src[x]);
    }
    out.Left = static_cast<int>(left);
    out.Top = static_cast<int>(top);
    out.Width = static_cast<int>(w);
    out.Height = static_cast<int>(h);
    out.Stride = out.Width + 2 * P;
    return true;
}

}  // namespace

bool MakeReliefHeightMap(const Image32& image, const IntRect& box, int radius, GaussBlur& blur,
                         HeightMap* out) {
    *out = HeightMap();
    if (BuildHeightMap(image, box, radius, blur, *out)) return true;
    *out = HeightMap();
    return false;
}

// ---------------------------------------------------------------------------------------------
// The lighting

namespace {

// What the relief lighting keeps between renders.
struct LightingMemory {
    HeightMap Heights;
    std::vector<uint16_t> Diamond, Col3, Col5;
    std::vector<int> Delta;
    // The light and gain Delta was worked out for (every image of a kind and depth takes the same).
    int DeltaLight = 0;
    float DeltaGain = 0.0f;
};

// The diamond sums of one row of heights (r0, with the two rows above and below it at the
// plane's stride n) into d[from .. n - 3] (from >= 2): the five heights of the column, the three of
// each column beside it and the two two columns away. Sixteen at a time, the rest one by one.
void DiamondRowSse2(const uint8_t* r0, size_t n, uint16_t* d, size_t from) {
    const uint8_t* rm1 = r0 - n;
    const uint8_t* rp1 = r0 + n;
    const uint8_t* rm2 = rm1 - n;
    const uint8_t* rp2 = rp1 + n;
    const __m128i zero = _mm_setzero_si128();
    size_t px = from;
    auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    for (; px + 18 <= n; px += 16) {
        // These eight terms between them cover every height the sixteen sums read: where they
        // are all 0 (around the text, beyond the blur's reach), so are the sums.
        const __m128i outer[8] = {load(r0 + px - 2),  load(r0 + px + 2),  load(rm1 + px - 1), load(rm1 + px + 1),
                                  load(rp1 + px - 1), load(rp1 + px + 1), load(rm2 + px),     load(rp2 + px)};
        __m128i any = outer[0];
        for (int i = 1; i < 8; ++i) any = _mm_or_si128(any, outer[i]);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + px), zero);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + px + 8), zero);
            continue;
        }
        __m128i lo = zero, hi = zero;
        auto add = [&](__m128i v) {
            lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(v, zero));
            hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(v, zero));
        };
        for (const __m128i& v : outer) add(v);
        add(load(rm1 + px));
        add(load(r0 + px - 1));
        add(load(r0 + px));
        add(load(r0 + px + 1));
        add(load(rp1 + px));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + px), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + px + 8), hi);
    }
    for (; px + 2 < n; ++px) {
        unsigned sum = unsigned(rm2[px]) + unsigned(rp2[px]) + unsigned(r0[px - 2]) + unsigned(r0[px + 2]);
        for (const uint8_t* row : {rm1, r0, rp1}) sum += unsigned(row[px - 1]) + unsigned(row[px]) + unsigned(row[px + 1]);
        d[px] = static_cast<uint16_t>(sum);
    }
}

// The lighting of ApplyReliefLighting on pixels [x0, x1) of one row, eight at a time; pixel x's
// diamond sum is d[x + base], and the sums one and two steps toward the light are at ax and 2 ax
// along the row, at ay and ay2 in the rows after it. Returns where it stopped. Exactly the scalar
// loop: S and S / 13 fit 16 bits (|S| <= 6 * 13 * 255), light * (S / 13) fits 32 bits and is
// converted to float from its exact value, divided by the same gain and truncated after the
// same saturation; a change of 0 or a transparent pixel leaves the pixel as it was.
int LightRowSse2(uint32_t* row, const uint16_t* d, int base, int x0, int x1, ptrdiff_t ax,
                 ptrdiff_t ay, ptrdiff_t ay2, int16_t light, float gain) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i six = _mm_set1_epi16(6);
    // Signed division by 13 rounding toward zero: (s * 20165) >> 18, plus one for negative s.
    const __m128i magic = _mm_set1_epi16(20165);
    const __m128i lightv = _mm_set1_epi16(light);
    const __m128 gainv = _mm_set1_ps(gain);
    const __m128 lo = _mm_set1_ps(-4096.0f), hi = _mm_set1_ps(4096.0f);
    // The change goes to blue, green and red, never to alpha.
    const __m128i colour = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    auto load = [](const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    int x = x0;
    for (; x + 8 <= x1; x += 8) {
        uint32_t* px = row + x;
        const __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px));
        const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + 4));
        const __m128i clear0 = _mm_cmpeq_epi32(_mm_srli_epi32(p0, 24), zero);
        const __m128i clear1 = _mm_cmpeq_epi32(_mm_srli_epi32(p1, 24), zero);
        // Eight transparent pixels (much of the box around the text) stay as they are.
        if (_mm_movemask_epi8(_mm_and_si128(clear0, clear1)) == 0xFFFF) continue;
        const uint16_t* c = d + (x + base);
        const __m128i others = _mm_add_epi16(
            _mm_add_epi16(_mm_add_epi16(load(c + ax), load(c + 2 * ax)), _mm_add_epi16(load(c + ay), load(c + ay2))),
            _mm_add_epi16(load(c + ax + ay), load(c + 2 * ax + ay2)));
        const __m128i sum = _mm_sub_epi16(_mm_mullo_epi16(load(c), six), others);
        const __m128i s13 = _mm_sub_epi16(_mm_srai_epi16(_mm_mulhi_epi16(sum, magic), 2), _mm_srai_epi16(sum, 15));
        // No slope anywhere (the flat inside of the text): no change.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(s13, zero)) == 0xFFFF) continue;
        // light * s13 in 32 bits from its low and high halves.
        const __m128i plo = _mm_mullo_epi16(s13, lightv), phi = _mm_mulhi_epi16(s13, lightv);
        auto change = [&](__m128i prod) {
            __m128 q = _mm_div_ps(_mm_cvtepi32_ps(prod), gainv);
            q = _mm_min_ps(_mm_max_ps(q, lo), hi);
            return _mm_cvttps_epi32(q);
        };
        const __m128i delta = _mm_packs_epi32(change(_mm_unpacklo_epi16(plo, phi)), change(_mm_unpackhi_epi16(plo, phi)));
        for (int half = 0; half < 2; ++half) {
            const __m128i p = half ? p1 : p0;
            const __m128i clear = half ? clear1 : clear0;
            // Each pixel's change, four times: once per channel.
            const __m128i dd = half ? _mm_unpackhi_epi16(delta, delta) : _mm_unpacklo_epi16(delta, delta);
            const __m128i d01 = _mm_and_si128(_mm_unpacklo_epi32(dd, dd), colour);
            const __m128i d23 = _mm_and_si128(_mm_unpackhi_epi32(dd, dd), colour);
            const __m128i lit = _mm_packus_epi16(_mm_add_epi16(_mm_unpacklo_epi8(p, zero), d01),
                                                 _mm_add_epi16(_mm_unpackhi_epi8(p, zero), d23));
            const __m128i out = _mm_or_si128(_mm_and_si128(clear, p), _mm_andnot_si128(clear, lit));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(px + 4 * half), out);
        }
    }
    return x;
}

}  // namespace

void ApplyReliefLighting(Image32& layer, const IntRect& box, int depth, int strength,
                         int direction, GaussBlur& pump) {
    if (pump.IsInterrupted()) return;
    if (!Usable(layer)) return;
    const int light = ReliefLightValue(strength);
    int dx = 0, dy = 0;
    ReliefDirectionStep(direction, &dx, &dy);
    const int radius = static_cast<int>(std::max<i64>(std::min<i64>(2 * static_cast<i64>(depth), 1 << 20), -(1 << 20)));
    Kept<LightingMemory> kept;
    LightingMemory* mem = kept.get();
    if (!mem) return;
    HeightMap& hm = mem->Heights;
    if (!BuildHeightMap(layer, box, radius, pump, hm)) return;
    const float gain = ReliefGain(depth);

    // The slope sum over the diamond |o| <= 2 and the three steps a toward the light,
    //   S = sum_o sum_a 2 h(o) - h(o + a) - h(o + 2a) = 6 D(p) - sum_a D(p + a) + D(p + 2a),
    // where D is the diamond sum of the heights around a point. D is worked out once for every
    // point the sums reach (the grown box and 6 around it), so each pixel needs seven reads.
    constexpr int P = HeightMap::kPad;
    const int stride = hm.Stride;
    const int rows = hm.Height + 2 * P;
    // D is at most 13 * 255, so S / 13 lies within +-6 * 255: the change of every pixel comes
    // from a table of those values, each worked out as the pixel loop would.
    constexpr int kMaxSlope = 6 * 255;
    try {
        mem->Diamond.resize(static_cast<size_t>(stride) * 3);
        mem->Col3.resize(static_cast<size_t>(stride));
        mem->Col5.resize(static_cast<size_t>(stride));
        if (mem->Delta.size() != 2 * kMaxSlope + 1) {
            mem->Delta.assign(2 * kMaxSlope + 1, 0);
            mem->DeltaGain = 0.0f;  // no gain is 0: the table is made below
        }
    } catch (const std::bad_alloc&) {
        return;
    }
    const uint8_t* h = hm.Plane.data();
    // Raw pointers and unsigned sums: the ranges stay inside the planes, and checked indexing
    // and checked signed additions cost more than the sums themselves (at most 13 * 255).
    uint16_t* const col3 = mem->Col3.data();
    uint16_t* const col5 = mem->Col5.data();
    uint16_t* const diamond = mem->Diamond.data();
    const size_t n = static_cast<size_t>(stride);
    // The diamond sums of plane row py, in a ring of three rows: each row is summed just before
    // the first row of pixels that reads it, so the rows a pixel row reads (its own and the next
    // two toward the light) stay in the cache. Rows and columns the sums do not reach stay 0.
    auto diamondRow = [&](int py) { return diamond + static_cast<size_t>(py % 3) * n; };
    auto sumDiamondRow = [&](int py) {
        uint16_t* d = diamondRow(py);
        if (py < 2 || py >= rows - 2) {
            std::fill(d, d + n, uint16_t{0});
            return;
        }
        const uint8_t* r0 = h + static_cast<size_t>(py) * stride;
        d[0] = d[1] = d[n - 2] = d[n - 1] = 0;
        if (relief::VectorsOn) {
            DiamondRowSse2(r0, n, d, Avx2On ? relief::DiamondRowAvx2(r0, n, d) : 2);
            return;
        }
        const uint8_t* rm1 = r0 - stride;
        const uint8_t* rp1 = r0 + stride;
        const uint8_t* rm2 = rm1 - stride;
        const uint8_t* rp2 = rp1 + stride;
        for (size_t px = 0; px < n; ++px) {
            const unsigned c3 = unsigned(rm1[px]) + unsigned(r0[px]) + unsigned(rp1[px]);
            col3[px] = static_cast<uint16_t>(c3);
            col5[px] = static_cast<uint16_t>(c3 + unsigned(rm2[px]) + unsigned(rp2[px]));
        }
        for (size_t px = 2; px + 2 < n; ++px)
            d[px] = static_cast<uint16_t>(unsigned(col5[px]) + unsigned(col3[px - 1]) + unsigned(col3[px + 1]) +
                                          unsigned(r0[px - 2]) + unsigned(r0[px + 2]));
    };
    int* const delta = mem->Delta.data() + kMaxSlope;
    if (mem->DeltaLight != light || !(mem->DeltaGain == gain)) {
        for (int s = -kMaxSlope; s <= kMaxSlope; ++s) {
            const float q = static_cast<float>(static_cast<i64>(light) * s) / gain;
            delta[s] = s == 0 ? 0 : TruncSaturated(q, 4096.0f);
        }
        mem->DeltaLight = light;
        mem->DeltaGain = gain;
    }

    // Only pixels within 4 of the grown box can see a height; everywhere else S = 0.
    const int x0 = std::max(hm.Left - 4, 0), x1 = std::min(hm.Left + hm.Width + 4, layer.Width);
    const int y0 = std::max(hm.Top - 4, 0), y1 = std::min(hm.Top + hm.Height + 4, layer.Height);
    const ptrdiff_t ax = dx;
    // The vector path multiplies the light by S / 13 in 16-bit halves.
    const bool vector = relief::VectorsOn && light >= -32768 && light <= 32767;
    int summed = y0 - hm.Top + P + std::min(0, 2 * dy);  // the next plane row to sum
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = layer.Row(y);
        const int py = y - hm.Top + P;
        for (; summed <= py + std::max(0, 2 * dy); ++summed) sumDiamondRow(summed);
        const uint16_t* drow = diamondRow(py);
        // Rows py + dy and py + 2 dy as offsets from row py.
        const ptrdiff_t ay = diamondRow(py + dy) - drow, ay2 = diamondRow(py + 2 * dy) - drow;
        int x = x0;
        if (vector && Avx2On)
            x = relief::LightRowAvx2(row, drow, P - hm.Left, x, x1, ax, ay, ay2, static_cast<int16_t>(light), gain);
        if (vector)
            x = LightRowSse2(row, drow, P - hm.Left, x, x1, ax, ay, ay2, static_cast<int16_t>(light), gain);
        for (; x < x1; ++x) {
            const uint32_t p = row[x];
            if ((p >> 24) == 0) continue;
            const uint16_t* c = drow + (x - hm.Left + P);
            int s = 6 * c[0] - c[ax] - c[2 * ax] - c[ay] - c[ay2] - c[ax + ay] - c[2 * ax + ay2];
            s /= 13;
            const int d = delta[s];
            if (d == 0) continue;
            const int b = ClampByte(static_cast<int>(p & 0xFF) + d);
            const int g = ClampByte(static_cast<int>((p >> 8) & 0xFF) + d);
            const int r = ClampByte(static_cast<int>((p >> 16) & 0xFF) + d);
            row[x] = (p & 0xFF000000u) | static_cast<uint32_t>(b) | (static_cast<uint32_t>(g) << 8) |
                     (static_cast<uint32_t>(r) << 16);
        }
        if (y % 100 == 0) {
            pump.PumpMessages();
            if (pump.IsInterrupted()) break;
        }
    }
}
