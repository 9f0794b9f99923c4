#include "effects/gauss_blur.h"

#include <emmintrin.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr int kMaxRadius = 500;
// Kernels below this radius have no taps at all (their outer weights are the two zero tails),
// so smaller radii borrow this one: the smallest kernel that still blurs.
constexpr int kSmallestBlurRadius = 3;

// Exact floor(n / d) for 0 <= n <= 255 * d by one 32 x 32 -> 64-bit multiply and a shift:
// with 2^s >= 255 * d^2 and m = ceil(2^s / d) < 2^32, the error n * (m * d - 2^s) < 2^s.
class Divider {
public:
    explicit Divider(uint32_t d) {
        if (d == 0) d = 1;
        const uint64_t need = 255ull * d * d;
        s_ = 0;
        while ((uint64_t(1) << s_) < need) ++s_;
        m_ = uint32_t(((uint64_t(1) << s_) + d - 1) / d);
    }
    uint8_t operator()(uint32_t n) const { return uint8_t((uint64_t(n) * m_) >> s_); }
    uint32_t Multiplier() const { return m_; }
    unsigned Shift() const { return s_; }

private:
    uint32_t m_;
    unsigned s_;
};

// Largest total the exact divider handles (m stays below 2^32).
constexpr int kMaxFastTotal = 1 << 22;

// First and last non-zero weight; zero taps contribute nothing, so the passes skip them.
void NonZeroRange(const int* weights, int count, int& lo, int& hi) {
    lo = 0;
    while (lo < count && weights[lo] == 0) ++lo;
    hi = count - 1;
    while (hi > lo && weights[hi] == 0) --hi;
}

// The weights of one kernel as the sums use them: the centre weight, the pairs' weights, the
// exact divider, and for the SSE2 path the weights of two terms side by side (term 0 is the
// centre, term p + 1 pair p), as _mm_madd_epi16 takes them.
struct SumWeights {
    uint32_t centre = 0;
    const uint32_t* pair = nullptr;
    int pairs = 0;
    Divider div{1};
    bool vector = false;
    std::vector<uint32_t> twoTerms;  // (pairs + 2) / 2 words: low half term 2k, high half 2k + 1
};

bool gVectorSums = true;

// out[x] = ((centre[x] * cw + sum over p of (a[p][x] + b[p][x]) * w[p]) / total) ^ flip for
// x in [from, len); the caller guarantees every sum is at most 255 * total.
void CombineScalar(const SumWeights& k, const uint8_t* centre, const uint8_t* const* a,
                   const uint8_t* const* b, size_t from, size_t len, uint8_t flip, uint8_t* out) {
    constexpr size_t kBlock = 16;
    size_t x = from;
    for (; x + kBlock <= len; x += kBlock) {
        // The block goes through local arrays: the cross build checks every pointer step, and
        // one copy per row block is cheaper than a check per value.
        uint32_t acc[kBlock];
        uint8_t va[kBlock], vb[kBlock], res[kBlock];
        std::memcpy(va, centre + x, kBlock);
        for (size_t i = 0; i < kBlock; ++i) acc[i] = va[i] * k.centre;
        for (int p = 0; p < k.pairs; ++p) {
            std::memcpy(va, a[p] + x, kBlock);
            std::memcpy(vb, b[p] + x, kBlock);
            const uint32_t wp = k.pair[p];
            for (size_t i = 0; i < kBlock; ++i) acc[i] += uint32_t(va[i] + vb[i]) * wp;
        }
        for (size_t i = 0; i < kBlock; ++i) res[i] = uint8_t(k.div(acc[i]) ^ flip);
        std::memcpy(out + x, res, kBlock);
    }
    for (; x < len; ++x) {
        uint32_t acc = centre[x] * k.centre;
        for (int p = 0; p < k.pairs; ++p) acc += uint32_t(a[p][x] + b[p][x]) * k.pair[p];
        out[x] = uint8_t(k.div(acc) ^ flip);
    }
}

// floor(n / d) of four sums by the divider's 32 x 32 -> 64-bit multiply and shift.
inline __m128i Divide4(__m128i n, __m128i m, __m128i shift) {
    const __m128i even = _mm_srl_epi64(_mm_mul_epu32(n, m), shift);
    const __m128i odd = _mm_srl_epi64(_mm_mul_epu32(_mm_srli_epi64(n, 32), m), shift);
    // Each quotient is at most 255, so it fills the low half of its 64-bit lane alone.
    return _mm_or_si128(even, _mm_slli_epi64(odd, 32));
}

// The sums of CombineScalar, 16 values at a time: each term (the centre, or a + b of a pair)
// is widened to 16 bits, two terms are interleaved and _mm_madd_epi16 adds their weighted
// values into 32 bits. Terms stay below 511 and weights below 32768, so no product or sum
// overflows. Returns where it stopped: len, or 0 for rows shorter than a block.
//
// spans, when given, holds spanCount ranges [from, to) in order, each at least 16 long: only
// values in them can have taps that read different inputs. Everywhere else every tap reads the
// centre, whose sums are it times the total: the value is its centre, exactly.
// run, when given, holds for each value how many inputs in a row before it (and not counting
// it) are alike down the taps: where all 16 of a block have at least need, every tap of each
// value reads its centre, so the block is its centre.
//
// Terms is the number of terms when it is known when compiling (the loop over them then
// unrolls, keeping pointers and weights in registers), or 0. Near: pair p reads the values p + 1
// before and after the centre (a and b unused), at addresses known from the centre's.
template <int Terms, bool Near>
size_t CombineSse2Terms(const SumWeights& k, const uint8_t* centre, const uint8_t* const* a,
                        const uint8_t* const* b, size_t len, uint8_t flip, uint8_t* out,
                        const int* spans, size_t spanCount, const uint8_t* run, uint8_t need) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i m = _mm_set1_epi32(int(k.div.Multiplier()));
    const __m128i shift = _mm_cvtsi32_si128(int(k.div.Shift()));
    const __m128i flipv = _mm_set1_epi8(char(flip));
    const int terms = Terms > 0 ? Terms : k.pairs + 1;
    // The weights of each two terms, spread once for the row.
    constexpr int kKeptWeights = Terms > 0 ? (Terms + 1) / 2 : 1;
    __m128i kept[kKeptWeights];
    for (int i = 0; i < kKeptWeights && Terms > 0; ++i) kept[i] = _mm_set1_epi32(int(k.twoTerms[size_t(i)]));
    // Inlined: a call per block would save and restore the vector registers the Windows calling
    // convention keeps (xmm6 to xmm15) and reload every tap pointer, for each 16 values.
    auto block = [&](size_t x) __attribute__((always_inline)) {
        __m128i acc0 = zero, acc1 = zero, acc2 = zero, acc3 = zero;
        // Term t widened to 16 bits: lo holds values 0..7, hi 8..15.
        auto term = [&](int t, __m128i& lo, __m128i& hi) {
            if (t == 0) {
                const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(centre + x));
                lo = _mm_unpacklo_epi8(c, zero);
                hi = _mm_unpackhi_epi8(c, zero);
                return;
            }
            const uint8_t* const pa = Near ? centre - t : a[t - 1];
            const uint8_t* const pb = Near ? centre + t : b[t - 1];
            const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pa + x));
            const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + x));
            lo = _mm_add_epi16(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero));
            hi = _mm_add_epi16(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero));
        };
        for (int t = 0; t < terms; t += 2) {
            __m128i lo0, hi0, lo1 = zero, hi1 = zero;
            term(t, lo0, hi0);
            if (t + 1 < terms) term(t + 1, lo1, hi1);
            const __m128i w = Terms > 0 ? kept[t / 2] : _mm_set1_epi32(int(k.twoTerms[size_t(t / 2)]));
            acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(_mm_unpacklo_epi16(lo0, lo1), w));
            acc1 = _mm_add_epi32(acc1, _mm_madd_epi16(_mm_unpackhi_epi16(lo0, lo1), w));
            acc2 = _mm_add_epi32(acc2, _mm_madd_epi16(_mm_unpacklo_epi16(hi0, hi1), w));
            acc3 = _mm_add_epi32(acc3, _mm_madd_epi16(_mm_unpackhi_epi16(hi0, hi1), w));
        }
        const __m128i q01 = _mm_packs_epi32(Divide4(acc0, m, shift), Divide4(acc1, m, shift));
        const __m128i q23 = _mm_packs_epi32(Divide4(acc2, m, shift), Divide4(acc3, m, shift));
        const __m128i q = _mm_xor_si128(_mm_packus_epi16(q01, q23), flipv);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), q);
    };
    if (len < 16) return 0;
    size_t x = 0;
    if (spans) {
        for (; x + 16 <= len; x += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                             _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(centre + x)), flipv));
        for (; x < len; ++x) out[x] = uint8_t(centre[x] ^ flip);
        for (size_t i = 0; i < spanCount; ++i) {
            const size_t to = size_t(spans[2 * i + 1]);
            size_t at = size_t(spans[2 * i]);
            for (; at + 16 < to; at += 16) block(at);
            block(to - 16);
        }
        return len;
    }
    if (run) {
        const __m128i needv = _mm_set1_epi8(char(need));
        auto blockOrCentre = [&](size_t at) __attribute__((always_inline)) {
            const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + at));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(r, needv), r)) == 0xFFFF)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at),
                                 _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(centre + at)), flipv));
            else
                block(at);
        };
        for (; x + 16 <= len; x += 16) blockOrCentre(x);
        if (x < len) blockOrCentre(len - 16);
        return len;
    }
    for (; x + 16 <= len; x += 16) block(x);
    // The last values as one more block that overlaps the one before: out is never an input.
    if (x < len) block(len - 16);
    return len;
}

size_t CombineSse2(const SumWeights& k, const uint8_t* centre, const uint8_t* const* a,
                   const uint8_t* const* b, size_t len, uint8_t flip, uint8_t* out,
                   const int* spans = nullptr, size_t spanCount = 0, const uint8_t* run = nullptr,
                   uint8_t need = 0, bool near = false) {
    switch (k.pairs + 1) {
#define VELMORA_BLUR_TERMS(n)                                                                            \
    case n:                                                                                              \
        return near ? CombineSse2Terms<n, true>(k, centre, a, b, len, flip, out, spans, spanCount, run, need) \
                    : CombineSse2Terms<n, false>(k, centre, a, b, len, flip, out, spans, spanCount, run, need);
    VELMORA_BLUR_TERMS(1) VELMORA_BLUR_TERMS(2) VELMORA_BLUR_TERMS(3) VELMORA_BLUR_TERMS(4)
    VELMORA_BLUR_TERMS(5) VELMORA_BLUR_TERMS(6) VELMORA_BLUR_TERMS(7) VELMORA_BLUR_TERMS(8)
    VELMORA_BLUR_TERMS(9) VELMORA_BLUR_TERMS(10) VELMORA_BLUR_TERMS(11) VELMORA_BLUR_TERMS(12)
    VELMORA_BLUR_TERMS(13) VELMORA_BLUR_TERMS(14) VELMORA_BLUR_TERMS(15) VELMORA_BLUR_TERMS(16)
#undef VELMORA_BLUR_TERMS
    default: return CombineSse2Terms<0, false>(k, centre, a, b, len, flip, out, spans, spanCount, run, need);
    }
}

// Whether a row of len values takes the vector sums with the values whose taps read one input
// skipped.
inline bool SkipsFlatValues(const SumWeights& k, size_t len) { return k.vector && gVectorSums && len >= 16; }

void CombineSymmetric(const SumWeights& k, const uint8_t* centre, const uint8_t* const* a,
                      const uint8_t* const* b, size_t len, uint8_t flip, uint8_t* out) {
    size_t from = 0;
    if (k.vector && gVectorSums) from = CombineSse2(k, centre, a, b, len, flip, out);
    if (from < len) CombineScalar(k, centre, a, b, from, len, flip, out);
}

// A kernel whose non-zero part is symmetric around the centre, split into the centre weight
// and the pairs (offset from centre, weight).
struct SymmetricTaps {
    bool ok = false;
    int centre = 0;
    uint32_t centreWeight = 0;
    int pairs = 0;
    std::vector<int> offsets;
    std::vector<uint32_t> weights;
};

// Fills t (keeping its memory) and reports t.ok.
bool SplitSymmetric(const int* weights, int radius, int total, SymmetricTaps& t) {
    t.ok = false;
    t.offsets.clear();
    t.weights.clear();
    t.pairs = 0;
    const int count = 2 * radius + 1;
    int lo, hi;
    NonZeroRange(weights, count, lo, hi);
    if (lo >= count || lo + hi != 2 * radius || total <= 0 || total > kMaxFastTotal) return false;
    int64_t sum = 0;
    for (int i = lo; i <= hi; ++i) {
        if (weights[i] < 0 || weights[i] != weights[2 * radius - i]) return false;
        sum += weights[i];
    }
    if (sum != total) return false;
    t.centre = radius;
    t.centreWeight = uint32_t(weights[radius]);
    for (int d = 1; radius - d >= lo; ++d) {
        if (!weights[radius - d]) continue;
        t.offsets.push_back(d);
        t.weights.push_back(uint32_t(weights[radius - d]));
    }
    t.pairs = int(t.offsets.size());
    t.ok = true;
    return true;
}

// The sums' view of split taps; the vector path only where every weight fits madd's signed
// 16-bit operands.
void PrepareSums(const SymmetricTaps& t, int total, SumWeights& k) {
    k.centre = t.centreWeight;
    k.pair = t.weights.data();
    k.pairs = t.pairs;
    k.div = Divider(uint32_t(total));
    k.vector = t.centreWeight <= 32767;
    for (uint32_t w : t.weights) k.vector = k.vector && w <= 32767;
    k.twoTerms.clear();
    if (!k.vector) return;
    const int terms = t.pairs + 1;
    for (int i = 0; i < terms; i += 2) {
        const uint32_t w0 = i == 0 ? t.centreWeight : t.weights[size_t(i - 1)];
        const uint32_t w1 = i + 1 < terms ? t.weights[size_t(i)] : 0;
        k.twoTerms.push_back(w0 | (w1 << 16));
    }
}

} // namespace

void GaussBlur::MakeKernel(int* weights, int count, int scale) {
    if (!weights || count <= 0) return;
    const double s = count / 3.0;
    const double norm = s * std::sqrt(6.2831854);
    const double g0 = 1.0 / norm;
    for (int i = 0; i <= count - 3; ++i) {
        double g = std::exp(-(double(i) * i) / (2.0 * s * s)) / norm;
        weights[i] = int(g / g0 * scale + 0.001);
    }
    if (count >= 2) weights[count - 2] = 0;
    weights[count - 1] = 0;
}

int GaussBlur::BuildKernel(int* weights, int radius) {
    const int count = 2 * radius + 1;
    for (int i = 0; i < count; ++i) weights[i] = 0;
    int total = 0;
    if (radius >= kSmallestBlurRadius) {
        MakeKernel(weights + radius, radius + 1, 100);
        for (int i = 0; i < radius; ++i) weights[i] = weights[2 * radius - i];
    } else {
        int small[kSmallestBlurRadius + 1];
        MakeKernel(small, kSmallestBlurRadius + 1, 100);
        // Only the centre and its neighbours are non-zero, which fits any radius >= 1.
        weights[radius] = small[0];
        weights[radius - 1] = weights[radius + 1] = small[1];
    }
    for (int i = 0; i < count; ++i) total += weights[i];
    return total ? total : 1;
}

namespace {

// Pointers of the horizontal pass into a padded work row: for pair p, the values offsets[p]
// to the left and right of the centre.
struct RowTaps {
    std::vector<const uint8_t*> left, right;
    void Point(const uint8_t* work, int radius, const SymmetricTaps& taps) {
        left.resize(size_t(taps.pairs));
        right.resize(size_t(taps.pairs));
        for (int p = 0; p < taps.pairs; ++p) {
            left[size_t(p)] = work + radius - taps.offsets[size_t(p)];
            right[size_t(p)] = work + radius + taps.offsets[size_t(p)];
        }
    }
};

void PadRow(const uint8_t* row, uint8_t* work, int length, int radius) {
    std::memset(work, 255, size_t(radius));
    std::memcpy(work + radius, row, size_t(length));
    std::memset(work + radius + length, 255, size_t(radius));
}

// Everything a plane blur allocates. One set is kept for the process, so the blurs of every
// render reuse its memory instead of faulting fresh pages in; a blur that starts while that set
// is in use (a render inside another's message pump) makes its own. The blur writes every byte
// it reads back, so nothing of an earlier blur shows through.
struct BlurScratch {
    std::vector<int> weights;
    std::vector<uint8_t> work, ring, blank;
    // The ranges of the row being blurred across that need sums (see CombineSse2), as from, to.
    std::vector<int> spans;
    // Per value of the rows blurred across, how many rows before the newest are alike (see
    // BlurInto).
    std::vector<uint8_t> colRun;
    std::vector<const uint8_t*> above, below;
    std::vector<size_t> slotNo;  // the ring slot of each input row
    SymmetricTaps taps;
    SumWeights sums;
    RowTaps across;
    bool busy = false;
};

BlurScratch& KeptScratch() {
    static BlurScratch scratch;
    return scratch;
}

// Hands out the kept scratch, or a private one while the kept one is in use.
class ScratchLease {
public:
    ScratchLease() : kept_(KeptScratch()) {
        if (kept_.busy) {
            own_.reset(new (std::nothrow) BlurScratch);
            s_ = own_.get();
        } else {
            kept_.busy = true;
            s_ = &kept_;
        }
    }
    ~ScratchLease() {
        if (s_ == &kept_) kept_.busy = false;
    }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;
    BlurScratch* get() const { return s_; }

private:
    BlurScratch& kept_;
    std::unique_ptr<BlurScratch> own_;
    BlurScratch* s_ = nullptr;
};

// The input rows of Blur: the plane itself (a row is read before it is written).
class PlaneRows : public GaussBlur::RowSource {
public:
    PlaneRows(const uint8_t* plane, size_t stride, size_t len)
        : plane_(plane), stride_(stride), len_(len) {}
    void Read(int y, uint8_t* dst) override {
        std::memcpy(dst, plane_ + size_t(y) * stride_, len_);
    }

private:
    const uint8_t* plane_;
    size_t stride_, len_;
};

} // namespace

bool GaussBlur::UseVectorSums(bool on) {
    const bool was = gVectorSums;
    gVectorSums = on;
    return was;
}

void GaussBlur::BlurRow(uint8_t* row, uint8_t* work, int length, int radius, int total,
                        const int* weights) {
    if (!row || !work || !weights || length <= 0 || radius < 0) return;
    PadRow(row, work, length, radius);
    SymmetricTaps taps;
    SumWeights sums;
    RowTaps ptrs;
    try {
        if (SplitSymmetric(weights, radius, total, taps)) {
            ptrs.Point(work, radius, taps);
            PrepareSums(taps, total, sums);
        }
    } catch (const std::bad_alloc&) {
        taps.ok = false;
    }
    if (taps.ok) {
        CombineSymmetric(sums, work + radius, ptrs.left.data(), ptrs.right.data(), size_t(length),
                         0, row);
        return;
    }
    // Any other kernel: plain sums, saturated to a byte.
    const int count = 2 * radius + 1;
    const int64_t div = total > 0 ? total : 1;
    for (int j = 0; j < length; ++j) {
        int64_t sum = 0;
        for (int k = 0; k < count; ++k) sum += int64_t(work[j + k]) * weights[k];
        const int64_t q = sum / div;
        row[j] = uint8_t(q < 0 ? 0 : (q > 255 ? 255 : q));
    }
}

void GaussBlur::Blur(uint8_t* plane, int rowBytes, int rows, int radius) {
    if (radius <= 0 || radius > kMaxRadius || !plane || rowBytes <= 0 || rows <= 0) return;
    const size_t stride = (size_t(rowBytes) + 3) / 4 * 4;
    PlaneRows source(plane, stride, size_t(rowBytes));
    BlurInto(source, rowBytes, rows, radius, plane, stride, 0);
}

int GaussBlur::BlurInto(RowSource& source, int rowBytes, int rows, int radius, uint8_t* out,
                        size_t outStride, uint8_t flip) {
    if (radius <= 0 || radius > kMaxRadius || !out || rowBytes <= 0 || rows <= 0) return 0;
    const size_t len = size_t(rowBytes);
    const int count = 2 * radius + 1;

    ScratchLease lease;
    BlurScratch* sc = lease.get();
    if (!sc) return 0;
    int total = 1, reach = 0;
    size_t slots = 1;
    try {
        sc->weights.resize(size_t(count));
        total = BuildKernel(sc->weights.data(), radius);
        if (!SplitSymmetric(sc->weights.data(), radius, total, sc->taps)) return 0;  // ours always split
        PrepareSums(sc->taps, total, sc->sums);
        // Only rows under non-zero taps are kept: the output row and its reach on either side.
        reach = sc->taps.pairs ? sc->taps.offsets.back() : 0;
        slots = size_t(2 * reach + 1);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Values whose every tap reads their own input skip their sums (vector path only, so the
    // scalar path stays the plain reference). The search for steps across a row loads 16 values
    // past its end, so the work row has that much more padding than the taps need.
    const bool skip = SkipsFlatValues(sc->sums, len);
    const size_t blocks = len / 16;
    const size_t pad = size_t(radius) + 16;
    try {
        sc->work.resize(len + 2 * pad);
        sc->ring.resize(slots * len);
        sc->blank.assign(len, 255);
        sc->above.resize(size_t(sc->taps.pairs) + 1);
        sc->slotNo.resize(size_t(rows));
        sc->below.resize(size_t(sc->taps.pairs) + 1);
        sc->across.Point(sc->work.data() + (pad - size_t(radius)), radius, sc->taps);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // The vertical pass counts, for each column, the rows alike up to the newest (saturating at
    // 255): a column alike over all 2 * reach + 1 rows under its taps is its centre.
    const bool columns = skip && reach > 0 && 2 * reach <= 254;
    // Across a row the taps are the values next to the centre, 1 to reach away (ours have no
    // zero weight between non-zero ones): their addresses follow from the centre's.
    bool nearTaps = true;
    for (int p = 0; p < sc->taps.pairs; ++p) nearTaps = nearTaps && sc->taps.offsets[size_t(p)] == p + 1;
    if (skip) {
        try {
            sc->spans.resize(2 * (blocks + 2));
            if (columns) sc->colRun.assign(len, uint8_t(reach - 1));  // the rows above the plane: all 255
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    const SymmetricTaps& taps = sc->taps;
    const SumWeights& sums = sc->sums;
    uint8_t* const work = sc->work.data();
    uint8_t* const ring = sc->ring.data();
    const uint8_t* const blank = sc->blank.data();
    // Row y's slot is y mod slots, counted once here: a division for each tap of each row cost
    // about as much as the sums of a short kernel.
    size_t* const slotNo = sc->slotNo.data();
    for (size_t y = 0, slot = 0; y < size_t(rows); ++y, slot = slot + 1 == slots ? 0 : slot + 1) slotNo[y] = slot;
    // The pads of the work row are 255 for every row; only its middle changes.
    std::memset(work, 255, pad);
    std::memset(work + pad + len, 255, pad);

    // Input row y, blurred across, lives in slot y mod slots; rows beyond the plane read 255.
    auto slotOf = [&](int y) -> const uint8_t* {
        if (y < 0 || y >= rows) return blank;
        return ring + slotNo[y] * len;
    };
    // Row y (beyond the plane too) joins the column counts.
    auto countAlike = [&](int y) {
        const uint8_t* const now = slotOf(y);
        const uint8_t* const before = slotOf(y - 1);
        uint8_t* const run = sc->colRun.data();
        const __m128i one = _mm_set1_epi8(1);
        size_t x = 0;
        for (; x + 16 <= len; x += 16) {
            const __m128i same = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(now + x)),
                                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(before + x)));
            const __m128i r = _mm_adds_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(run + x)), one);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(run + x), _mm_and_si128(r, same));
        }
        for (; x < len; ++x) run[x] = now[x] == before[x] ? uint8_t(run[x] == 255 ? 255 : run[x] + 1) : uint8_t(0);
    };
    auto enter = [&](int y) {
        if (y < 0 || y >= rows) return;
        uint8_t* dst = ring + slotNo[y] * len;
        uint8_t* const in = work + pad;
        source.Read(y, in);
        if (!skip) {
            CombineSymmetric(sums, in, sc->across.left.data(), sc->across.right.data(), len, 0, dst);
            return;
        }
        // Value x has taps reading different inputs when a step in[b] != in[b - 1] lies in
        // x - reach < b <= x + reach. Steps lie in 0..len (the pads are 255), found 16 at a time;
        // each group of 16 with a step needs sums from its first step - reach to its last + reach.
        // Ranges closer than a block are summed as one, and each is made at least a block long.
        int* const spans = sc->spans.data();
        size_t spanCount = 0;
        const int whole = int(len);
        int from = 0, to = -1;  // the range being gathered; none yet
        auto flush = [&] {
            if (to < 0) return;
            if (to - from < 16) {
                from = std::max(0, std::min(from, to - 16));
                to = from + 16;
            }
            if (spanCount && spans[2 * spanCount - 1] >= from) {
                spans[2 * spanCount - 1] = to;  // grown back into the one before
            } else {
                spans[2 * spanCount] = from;
                spans[2 * spanCount + 1] = to;
                ++spanCount;
            }
        };
        for (int c = 0; c <= whole; c += 16) {
            const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + c));
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + c - 1));
            unsigned steps = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(now, before))) ^ 0xFFFFu;
            if (whole - c < 15) steps &= (2u << (whole - c)) - 1;  // only b <= len
            if (!steps) continue;
            const int lo = std::max(0, c + __builtin_ctz(steps) - reach);
            const int hi = std::min(whole, c + (31 - __builtin_clz(steps)) + reach);
            if (to >= 0 && lo <= to + 16) {
                to = hi;
                continue;
            }
            flush();
            from = lo;
            to = hi;
        }
        flush();
        CombineSse2(sums, in, sc->across.left.data(), sc->across.right.data(), len, 0, dst, spans, spanCount,
                    nullptr, 0, nearTaps);
    };

    for (int y = 0; y < reach; ++y) {
        enter(y);
        if (columns) countAlike(y);
    }
    for (int j = 0; j < rows; ++j) {
        // The newest row enters before row j is written, so it is still the input row.
        enter(j + reach);
        if (columns) countAlike(j + reach);
        for (int p = 0; p < taps.pairs; ++p) {
            sc->above[size_t(p)] = slotOf(j - taps.offsets[size_t(p)]);
            sc->below[size_t(p)] = slotOf(j + taps.offsets[size_t(p)]);
        }
        if (columns) {
            CombineSse2(sums, slotOf(j), sc->above.data(), sc->below.data(), len, flip,
                        out + size_t(j) * outStride, nullptr, 0, sc->colRun.data(), uint8_t(2 * reach));
        } else {
            CombineSymmetric(sums, slotOf(j), sc->above.data(), sc->below.data(), len, flip,
                             out + size_t(j) * outStride);
        }

        if (j % 100 == 0) {
            PumpMessages();
            if (IsInterrupted()) return j + 1;
        }
    }
    return rows;
}
