#include "effects/relief_stages.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

#include "effects/gauss_blur.h"
#include "effects/layer_ink.h"
#include "framework/file.h"

namespace {

using i64 = long long;

inline int ClampByte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// A float to int, truncated, saturated far beyond any byte arithmetic it feeds.
inline int TruncSaturated(float v, float limit) {
    if (!(v > -limit)) return static_cast<int>(-limit);
    if (v > limit) return static_cast<int>(limit);
    return static_cast<int>(v);
}

bool Usable(const Image32& img) {
    return img.Width > 0 && img.Height > 0 &&
           img.Pixels.size() == static_cast<size_t>(img.Width) * static_cast<size_t>(img.Height);
}

// The part of a box (both ends included) that lies inside the layer, as half-open ranges.
struct Span {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};
Span InclusiveBoxInLayer(const IntRect& box, int width, int height) {
    Span s;
    s.x0 = std::max(box.left, 0);
    s.y0 = std::max(box.top, 0);
    s.x1 = static_cast<int>(std::min<i64>(static_cast<i64>(box.right) + 1, width));
    s.y1 = static_cast<int>(std::min<i64>(static_cast<i64>(box.bottom) + 1, height));
    return s;
}

// A copy of the layer pixels in [x0 - 1, x1 + 1) x [y0 - 1, y1 + 1), so a stage reads one
// neighbour around every pixel it writes from pixels not yet written. Where that ring lies
// outside the layer it holds transparent black: the stages treat a neighbour outside the layer
// like a transparent one, so they read the copy without bounds checks. Make writes every pixel
// of the copy, so a window reused from an earlier stage keeps only its memory.
struct LayerWindow {
    Image32 Copy;
    int OffsetX = 0, OffsetY = 0;  // layer position of Copy's (0, 0)
    bool Make(const Image32& layer, const Span& s) {
        OffsetX = s.x0 - 1;
        OffsetY = s.y0 - 1;
        const int cw = s.x1 - s.x0 + 2, ch = s.y1 - s.y0 + 2;
        try {
            Copy.Pixels.resize(static_cast<size_t>(cw) * static_cast<size_t>(ch));
        } catch (const std::bad_alloc&) {
            Copy = Image32();
            return false;
        }
        Copy.Width = cw;
        Copy.Height = ch;
        const int x0 = std::max(OffsetX, 0), x1 = std::min(OffsetX + cw, layer.Width);
        for (int cy = 0; cy < ch; ++cy) {
            uint32_t* dst = Copy.Row(cy);
            const int y = OffsetY + cy;
            if (y < 0 || y >= layer.Height || x1 <= x0) {
                std::fill(dst, dst + cw, 0u);
                continue;
            }
            const uint32_t* src = layer.Row(y);
            std::fill(dst, dst + (x0 - OffsetX), 0u);
            std::copy(src + x0, src + x1, dst + (x0 - OffsetX));
            std::fill(dst + (x1 - OffsetX), dst + cw, 0u);
        }
        return true;
    }
    // Address of layer pixel (x, y) in the copy.
    const uint32_t* At(int x, int y) const {
        return Copy.Pixels.data() + static_cast<size_t>(y - OffsetY) * Copy.Width + (x - OffsetX);
    }
};

// Working memory the stages keep for the process: fresh pages of a large buffer cost a fault
// each when first touched, which took about a quarter of a relief render. Every stage writes
// all of what it reads back, so nothing of an earlier render shows through. A stage that starts
// while the kept set is in use (a render inside another's message pump) gets a set of its own.
template <typename T>
class Kept {
public:
    Kept() {
        Slot& slot = TheSlot();
        if (slot.busy) {
            own_.reset(new (std::nothrow) T);
            p_ = own_.get();
        } else {
            slot.busy = true;
            p_ = &slot.value;
        }
    }
    ~Kept() {
        Slot& slot = TheSlot();
        if (p_ == &slot.value) slot.busy = false;
    }
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;
    T* get() const { return p_; }

private:
    struct Slot {
        T value;
        bool busy = false;
    };
    // Freed with the other per-process memory when the library unloads.
    static Slot& TheSlot() {
        static Slot slot;
        return slot;
    }
    std::unique_ptr<T> own_;
    T* p_ = nullptr;
};

// What the relief lighting keeps between renders.
struct LightingMemory {
    HeightMap Heights;
    std::vector<uint16_t> Diamond, Col3, Col5;
    std::vector<int> Delta;
};

// The window copies of the emboss and metal stages.
struct WindowMemory {
    LayerWindow Window;
    std::vector<uint32_t> Mapped;
};

// The luminance plane of the metal stage.
struct GreyMemory {
    std::vector<uint8_t> Plane;
};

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

// ---------------------------------------------------------------------------------------------
// Relief lighting
// ---------------------------------------------------------------------------------------------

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

namespace {

bool gReliefVectors = true;

// The diamond sums of one row of heights (r0, with the two rows above and below it at the
// plane's stride n) into d[2 .. n - 3]: the five heights of the column, the three of each column
// beside it and the two two columns away. Sixteen at a time, the rest one by one.
void DiamondRowSse2(const uint8_t* r0, size_t n, uint16_t* d) {
    const uint8_t* rm1 = r0 - n;
    const uint8_t* rp1 = r0 + n;
    const uint8_t* rm2 = rm1 - n;
    const uint8_t* rp2 = rp1 + n;
    const __m128i zero = _mm_setzero_si128();
    size_t px = 2;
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
// diamond sum is d[x + base]. Returns where it stopped. Exactly the scalar
// loop: S and S / 13 fit 16 bits (|S| <= 6 * 13 * 255), light * (S / 13) fits 32 bits and is
// converted to float from its exact value, divided by the same gain and truncated after the
// same saturation; a change of 0 or a transparent pixel leaves the pixel as it was.
int LightRowSse2(uint32_t* row, const uint16_t* d, int base, int x0, int x1, ptrdiff_t ax,
                 ptrdiff_t ay, int16_t light, float gain) {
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
            _mm_add_epi16(_mm_add_epi16(load(c + ax), load(c + 2 * ax)), _mm_add_epi16(load(c + ay), load(c + 2 * ay))),
            _mm_add_epi16(load(c + ax + ay), load(c + 2 * (ax + ay))));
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

bool ReliefUseVectors(bool on) {
    const bool was = gReliefVectors;
    gReliefVectors = on;
    return was;
}

bool MakeReliefHeightMap(const Image32& image, const IntRect& box, int radius, GaussBlur& blur,
                         HeightMap* out) {
    *out = HeightMap();
    if (BuildHeightMap(image, box, radius, blur, *out)) return true;
    *out = HeightMap();
    return false;
}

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
        mem->Diamond.resize(static_cast<size_t>(stride) * rows);
        mem->Col3.resize(static_cast<size_t>(stride));
        mem->Col5.resize(static_cast<size_t>(stride));
        mem->Delta.resize(2 * kMaxSlope + 1);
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
    // Rows and columns the sums do not reach stay 0.
    std::fill(diamond, diamond + 2 * n, uint16_t{0});
    std::fill(diamond + (rows - 2) * n, diamond + rows * n, uint16_t{0});
    for (int py = 2; py < rows - 2; ++py) {
        const uint8_t* r0 = h + static_cast<size_t>(py) * stride;
        uint16_t* d = diamond + static_cast<size_t>(py) * stride;
        d[0] = d[1] = d[n - 2] = d[n - 1] = 0;
        if (gReliefVectors) {
            DiamondRowSse2(r0, n, d);
            continue;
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
    }
    int* const delta = mem->Delta.data() + kMaxSlope;
    for (int s = -kMaxSlope; s <= kMaxSlope; ++s) {
        const float q = static_cast<float>(static_cast<i64>(light) * s) / gain;
        delta[s] = s == 0 ? 0 : TruncSaturated(q, 4096.0f);
    }

    // Only pixels within 4 of the grown box can see a height; everywhere else S = 0.
    const int x0 = std::max(hm.Left - 4, 0), x1 = std::min(hm.Left + hm.Width + 4, layer.Width);
    const int y0 = std::max(hm.Top - 4, 0), y1 = std::min(hm.Top + hm.Height + 4, layer.Height);
    const ptrdiff_t ax = dx, ay = static_cast<ptrdiff_t>(dy) * stride;
    // The vector path multiplies the light by S / 13 in 16-bit halves.
    const bool vector = gReliefVectors && light >= -32768 && light <= 32767;
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = layer.Row(y);
        const uint16_t* drow = diamond + static_cast<size_t>(y - hm.Top + P) * stride;
        int x = x0;
        if (vector)
            x = LightRowSse2(row, drow, P - hm.Left, x0, x1, ax, ay, static_cast<int16_t>(light), gain);
        for (; x < x1; ++x) {
            const uint32_t p = row[x];
            if ((p >> 24) == 0) continue;
            const uint16_t* c = drow + (x - hm.Left + P);
            int s = 6 * c[0] - c[ax] - c[2 * ax] - c[ay] - c[2 * ay] - c[ax + ay] - c[2 * (ax + ay)];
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

// ---------------------------------------------------------------------------------------------
// Emboss
// ---------------------------------------------------------------------------------------------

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
        const bool vector = gReliefVectors;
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

// ---------------------------------------------------------------------------------------------
// Rock
// ---------------------------------------------------------------------------------------------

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
            if (gReliefVectors && x + 4 <= s.x1) {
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

// ---------------------------------------------------------------------------------------------
// Metal
// ---------------------------------------------------------------------------------------------

namespace {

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

inline uint32_t ColorRef(int r, int g, int b) {
    return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

// The grey weights as tables of the same double products, summed in the same order.
struct GreyTables {
    double R[256], G[256], B[256];
    GreyTables() {
        for (int v = 0; v < 256; ++v) {
            R[v] = 0.299 * v;
            G[v] = 0.587 * v;
            B[v] = 0.114 * v;
        }
    }
};
const GreyTables& Grey() {
    static const GreyTables tables;
    return tables;
}

inline int PixelGrey(uint32_t p) {
    const GreyTables& t = Grey();
    return static_cast<int>(t.R[(p >> 16) & 0xFF] + t.G[(p >> 8) & 0xFF] + t.B[p & 0xFF]);
}

// A COLORREF colour as a layer pixel's blue, green and red (alpha 0).
inline uint32_t ColorRefToPixel(uint32_t c) {
    return ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16);
}

}  // namespace

void MetalColorKeys(int metalKind, MetalKey keys[14]) {
    const int kind = (metalKind >= 0 && metalKind <= 6) ? metalKind : 0;
    const float step = 500.0f / 7.0f;
    for (int k = 0; k < 14; ++k) {
        const float pos = k <= 6 ? static_cast<float>(k) * step
                                 : 500.0f + static_cast<float>(k - 6) * step;
        keys[k].Position = static_cast<int>(pos);
        const uint8_t* c = kMetalColors[kind][k <= 6 ? k % 3 : 3 + k % 3];
        keys[k].Color = ColorRef(c[0], c[1], c[2]);
    }
}

int MetalGrey(int r, int g, int b) {
    return PixelGrey(static_cast<uint32_t>(ClampByte(b)) | (static_cast<uint32_t>(ClampByte(g)) << 8) |
                     (static_cast<uint32_t>(ClampByte(r)) << 16));
}

void MetalRamp::Build(const MetalKey* keys, int count) {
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
}

bool MetalMapLuminance(const MetalRamp& ramp, uint32_t pixel, uint32_t* out) {
    if ((pixel >> 24) == 0) return false;
    *out = ramp.Colors[std::min(PixelGrey(pixel), 255)];
    return true;
}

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
    const int n = count + 3;
    return ColorRef(sr / n, sg / n, sb / n);
}

int MetalBlurRadius(int size) {
    const float r = 6.0f * static_cast<float>(size) / 200.0f + 0.5f;
    return std::max(TruncSaturated(r, 1.0e6f), 2);
}

void MetalBlurLuminance(Image32& layer, const IntRect& box, int radius, GaussBlur& blur) {
    if (!Usable(layer) || !box.HasInk()) return;
    const i64 left = std::max<i64>(0, static_cast<i64>(box.left) - 10);
    const i64 top = std::max<i64>(0, static_cast<i64>(box.top) - 10);
    i64 w = std::min<i64>(layer.Width, static_cast<i64>(box.right) - box.left + 20);
    i64 h = std::min<i64>(layer.Height, static_cast<i64>(box.bottom) - box.top + 20);
    w = std::min<i64>(w, layer.Width - left);
    h = std::min<i64>(h, layer.Height - top);
    if (w <= 0 || h <= 0) return;
    const size_t stride = (static_cast<size_t>(w) + 3) / 4 * 4;
    Kept<GreyMemory> kept;
    if (!kept.get()) return;
    std::vector<uint8_t>& plane = kept.get()->Plane;
    try {
        // Only the first w values of a row are written and read; the rest is stride padding.
        plane.resize(stride * static_cast<size_t>(h));
    } catch (const std::bad_alloc&) {
        return;
    }
    for (i64 y = 0; y < h; ++y) {
        const uint32_t* src = layer.Row(static_cast<int>(top + y)) + left;
        uint8_t* dst = plane.data() + static_cast<size_t>(y) * stride;
        for (i64 x = 0; x < w; ++x)
            dst[x] = (src[x] >> 24) == 0 ? 128 : static_cast<uint8_t>(std::min(PixelGrey(src[x]), 255));
    }
    blur.Blur(plane.data(), static_cast<int>(w), static_cast<int>(h), radius);
    // Transparent pixels of the window take the grey too, so the whole window counts as inked.
    AddLayerInk(layer, static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + w),
                static_cast<int>(top + h));
    for (i64 y = 0; y < h; ++y) {
        uint32_t* dst = layer.Row(static_cast<int>(top + y)) + left;
        const uint8_t* v = plane.data() + static_cast<size_t>(y) * stride;
        for (i64 x = 0; x < w; ++x)
            dst[x] = (dst[x] & 0xFF000000u) | (static_cast<uint32_t>(v[x]) * 0x010101u);
    }
}

uint32_t MetalBump(uint32_t color, const Image32* texture, int x, int y, int boxLeft, int boxTop) {
    if (!texture || !Usable(*texture) || texture->Width < 2 || texture->Height < 2) return color;
    const i64 pw = texture->Width - 1, ph = texture->Height - 1;
    i64 tx = (static_cast<i64>(x) - boxLeft) % pw;
    i64 ty = (static_cast<i64>(y) - boxTop) % ph;
    if (tx < 0) tx += pw;
    if (ty < 0) ty += ph;
    const int c = PixelB(texture->At(static_cast<int>(tx), static_cast<int>(ty)));
    const int r = PixelB(texture->At(static_cast<int>(tx + 1), static_cast<int>(ty)));
    const int d = PixelB(texture->At(static_cast<int>(tx), static_cast<int>(ty + 1)));
    const int b = 2 * c - r - d;
    if (b == 0) return color;
    int m;
    if (b < 0)
        m = static_cast<int>(static_cast<float>(b * 255) / 170.0f);
    else
        m = static_cast<int>(static_cast<float>(b * 100) / 170.0f);
    const int cr = ClampByte(static_cast<int>(color & 0xFF) + m);
    const int cg = ClampByte(static_cast<int>((color >> 8) & 0xFF) + m);
    const int cb = ClampByte(static_cast<int>((color >> 16) & 0xFF) + m);
    return ColorRef(cr, cg, cb);
}

void ApplyMetalColors(Image32& layer, const IntRect& box, const MetalRamp& ramp,
                      const Image32* texture) {
    if (!Usable(layer) || !box.HasInk()) return;
    // The mask inks only inside the text box; the luminance blur reached 10 beyond it.
    IntRect grown(static_cast<int>(std::max<i64>(static_cast<i64>(box.left) - 10, -1)),
                  static_cast<int>(std::max<i64>(static_cast<i64>(box.top) - 10, -1)),
                  static_cast<int>(std::min<i64>(static_cast<i64>(box.right) + 10, layer.Width)),
                  static_cast<int>(std::min<i64>(static_cast<i64>(box.bottom) + 10, layer.Height)));
    const Span s = InclusiveBoxInLayer(grown, layer.Width, layer.Height);
    if (s.Empty()) return;
    Kept<WindowMemory> kept;
    if (!kept.get()) return;
    LayerWindow& win = kept.get()->Window;
    if (!win.Make(layer, s)) return;
    // Every pixel of the window mapped once; the top bit marks the inked ones.
    std::vector<uint32_t>& mapped = kept.get()->Mapped;
    try {
        mapped.resize(win.Copy.Pixels.size());
    } catch (const std::bad_alloc&) {
        return;
    }
    for (size_t i = 0; i < mapped.size(); ++i) {
        const uint32_t p = win.Copy.Pixels[i];
        mapped[i] = (p >> 24) ? (ramp.Colors[std::min(PixelGrey(p), 255)] | 0x80000000u) : 0u;
    }
    const int w = win.Copy.Width;
    for (int y = s.y0; y < s.y1; ++y) {
        uint32_t* row = layer.Row(y);
        const uint32_t* m = mapped.data() + static_cast<size_t>(y - win.OffsetY) * w + (s.x0 - win.OffsetX);
        for (int x = s.x0; x < s.x1; ++x, ++m) {
            if ((row[x] >> 24) == 0) continue;
            const uint32_t centre = m[0];
            int count = 4;
            int sr = 4 * static_cast<int>(centre & 0xFF), sg = 4 * static_cast<int>((centre >> 8) & 0xFF),
                sb = 4 * static_cast<int>((centre >> 16) & 0xFF);
            for (const uint32_t n : {m[-w], m[-1], m[1], m[w]}) {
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
}

void TileTextureInto(Image32& layer, const IntRect& box, const Image32* texture) {
    if (!texture || !Usable(*texture) || !Usable(layer)) return;
    const Span s = InclusiveBoxInLayer(box, layer.Width, layer.Height);
    for (int y = s.y0; y < s.y1; ++y) {
        uint32_t* row = layer.Row(y);
        const int ty = static_cast<int>((static_cast<i64>(y) - box.top) % texture->Height);
        for (int x = s.x0; x < s.x1; ++x) {
            if ((row[x] >> 24) == 0) continue;
            const int tx = static_cast<int>((static_cast<i64>(x) - box.left) % texture->Width);
            row[x] = (row[x] & 0xFF000000u) | (texture->At(tx, ty) & 0x00FFFFFFu);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Texture files
// ---------------------------------------------------------------------------------------------

TextureFileLoaderFn TextureFileLoader = nullptr;

namespace {

// The last texture files decoded, with the size and write time of the file they came from: the
// kinds load their texture for every image, and decoding a JPEG costs several times the rest of
// the image. A file that changed since is decoded again.
struct DecodedTexture {
    TextureFileLoaderFn Loader = nullptr;
    WString Path;
    int Width = 0, Height = 0;
    FileStamp Stamp;
    std::shared_ptr<const Image32> Image;
};
constexpr size_t kDecodedTextures = 4;
std::vector<DecodedTexture>& DecodedTextures() {
    static std::vector<DecodedTexture> kept;
    return kept;
}

}  // namespace

std::shared_ptr<const Image32> LoadSharedTexture(const WString& path, int width, int height) {
    if (!TextureFileLoader || path.IsEmpty()) return nullptr;
    try {
        std::vector<DecodedTexture>& kept = DecodedTextures();
        FileStamp stamp;
        const bool found = GetFileStamp(path, &stamp);
        for (size_t i = 0; found && i < kept.size(); ++i) {
            const DecodedTexture& d = kept[i];
            if (d.Loader != TextureFileLoader || d.Width != width || d.Height != height || !(d.Path == path) ||
                !(d.Stamp == stamp))
                continue;
            // The most recent first, so the oldest is the one that goes.
            std::rotate(kept.begin(), kept.begin() + static_cast<ptrdiff_t>(i),
                        kept.begin() + static_cast<ptrdiff_t>(i) + 1);
            return kept.front().Image;
        }
        auto img = std::make_shared<Image32>();
        if (!TextureFileLoader(path, width, height, img.get()) || !Usable(*img)) return nullptr;
        if (found) {
            DecodedTexture d;
            d.Loader = TextureFileLoader;
            d.Path = path;
            d.Width = width;
            d.Height = height;
            d.Stamp = stamp;
            d.Image = img;
            if (kept.size() >= kDecodedTextures) kept.pop_back();
            kept.insert(kept.begin(), std::move(d));
        }
        return img;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool LoadTextureFile(const WString& path, int width, int height, Image32* out) {
    if (!out) return false;
    std::shared_ptr<const Image32> img = LoadSharedTexture(path, width, height);
    if (!img) return false;
    try {
        *out = *img;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

