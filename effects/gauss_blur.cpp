#include "effects/gauss_blur.h"

#include "effects/blur_sums.h"
#include "effects/cpu_features.h"
#include "effects/simd_sse2.h"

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
// exact divider, and for the vector paths the weights of two terms side by side (term 0 is the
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

// The sums of CombineScalar over whole vectors (see blur_sums::Row for spans, run and near).
// Returns where it stopped: len, or 0 for rows shorter than 16 values.
size_t CombineVector(const SumWeights& k, const uint8_t* centre, const uint8_t* const* a,
                   const uint8_t* const* b, size_t len, uint8_t flip, uint8_t* out,
                   const int* spans = nullptr, size_t spanCount = 0, const uint8_t* run = nullptr,
                   uint8_t need = 0, bool near = false) {
    blur_sums::Kernel kernel;
    kernel.multiplier = k.div.Multiplier();
    kernel.shift = k.div.Shift();
    kernel.twoTerms = k.twoTerms.data();
    kernel.terms = k.pairs + 1;
    blur_sums::Row row;
    row.centre = centre;
    row.a = a;
    row.b = b;
    row.len = len;
    row.flip = flip;
    row.out = out;
    row.spans = spans;
    row.spanCount = spanCount;
    row.run = run;
    row.need = need;
    row.near = near;
    // Rows shorter than the wider vector take the narrower one.
    if (Avx2On && len >= 32) return blur_sums::CombineAvx2(kernel, row);
    return blur_sums::Combine<Sse2Ops>(kernel, row);
}

// Whether a row of len values takes the vector sums with the values whose taps read one input
// skipped.
inline bool SkipsFlatValues(const SumWeights& k, size_t len) { return k.vector && gVectorSums && len >= 16; }

void CombineSymmetric(const SumWeights& k, const uint8_t* centre, const uint8_t* const* a,
                      const uint8_t* const* b, size_t len, uint8_t flip, uint8_t* out) {
    size_t from = 0;
    if (k.vector && gVectorSums) from = CombineVector(k, centre, a, b, len, flip, out);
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
    // The ranges of the row being blurred across that need sums (see blur_sums::Row), as from, to.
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
    // scalar path stays the plain reference). The search for steps across a row loads 32 values
    // past its end, so the work row has that much more padding than the taps need.
    const bool skip = SkipsFlatValues(sc->sums, len);
    const size_t blocks = len / 16;
    const size_t pad = size_t(radius) + 32;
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
        // x - reach < b <= x + reach. Steps lie in 0..len (the pads are 255), found 32 at a time;
        // each group of 32 with a step needs sums from its first step - reach to its last + reach.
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
        auto alike = [&](int at) {
            const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at - 1));
            return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(now, before)));
        };
        // One test for two loads: most of a row is even, and each group's test is a branch.
        for (int c = 0; c <= whole; c += 32) {
            unsigned steps = ~(alike(c) | alike(c + 16) << 16);
            if (whole - c < 31) steps &= (2u << (whole - c)) - 1;  // only b <= len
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
        CombineVector(sums, in, sc->across.left.data(), sc->across.right.data(), len, 0, dst, spans, spanCount,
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
            CombineVector(sums, slotOf(j), sc->above.data(), sc->below.data(), len, flip,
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
