#include "effects/gauss_blur.h"

#include <cmath>
#include <cstddef>
#include <cstring>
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

// out[x] = (centre[x] * cw + sum over p of (a[p][x] + b[p][x]) * w[p]) / total for x < len.
// Works in blocks of 16 values whose sums stay in registers; the caller guarantees every sum
// is at most 255 * total.
void CombineSymmetric(const uint8_t* centre, uint32_t cw, const uint8_t* const* a,
                      const uint8_t* const* b, const uint32_t* w, int pairs, size_t len,
                      const Divider& div, uint8_t* out) {
    constexpr size_t kBlock = 16;
    size_t x = 0;
    for (; x + kBlock <= len; x += kBlock) {
        // The block goes through local arrays: the cross build checks every pointer step, and
        // one copy per row block is cheaper than a check per value.
        uint32_t acc[kBlock];
        uint8_t va[kBlock], vb[kBlock], res[kBlock];
        std::memcpy(va, centre + x, kBlock);
        for (size_t i = 0; i < kBlock; ++i) acc[i] = va[i] * cw;
        for (int p = 0; p < pairs; ++p) {
            std::memcpy(va, a[p] + x, kBlock);
            std::memcpy(vb, b[p] + x, kBlock);
            const uint32_t wp = w[p];
            for (size_t i = 0; i < kBlock; ++i) acc[i] += uint32_t(va[i] + vb[i]) * wp;
        }
        for (size_t i = 0; i < kBlock; ++i) res[i] = div(acc[i]);
        std::memcpy(out + x, res, kBlock);
    }
    for (; x < len; ++x) {
        uint32_t acc = centre[x] * cw;
        for (int p = 0; p < pairs; ++p) acc += uint32_t(a[p][x] + b[p][x]) * w[p];
        out[x] = div(acc);
    }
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

SymmetricTaps SplitSymmetric(const int* weights, int radius, int total) {
    SymmetricTaps t;
    const int count = 2 * radius + 1;
    int lo, hi;
    NonZeroRange(weights, count, lo, hi);
    if (lo >= count || lo + hi != 2 * radius || total <= 0 || total > kMaxFastTotal) return t;
    int64_t sum = 0;
    for (int i = lo; i <= hi; ++i) {
        if (weights[i] < 0 || weights[i] != weights[2 * radius - i]) return t;
        sum += weights[i];
    }
    if (sum != total) return t;
    t.centre = radius;
    t.centreWeight = uint32_t(weights[radius]);
    for (int d = 1; radius - d >= lo; ++d) {
        if (!weights[radius - d]) continue;
        t.offsets.push_back(d);
        t.weights.push_back(uint32_t(weights[radius - d]));
    }
    t.pairs = int(t.offsets.size());
    t.ok = true;
    return t;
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

} // namespace

void GaussBlur::BlurRow(uint8_t* row, uint8_t* work, int length, int radius, int total,
                        const int* weights) {
    if (!row || !work || !weights || length <= 0 || radius < 0) return;
    PadRow(row, work, length, radius);
    SymmetricTaps taps;
    RowTaps ptrs;
    try {
        taps = SplitSymmetric(weights, radius, total);
        if (taps.ok) ptrs.Point(work, radius, taps);
    } catch (const std::bad_alloc&) {
        taps.ok = false;
    }
    if (taps.ok) {
        CombineSymmetric(work + radius, taps.centreWeight, ptrs.left.data(), ptrs.right.data(),
                         taps.weights.data(), taps.pairs, size_t(length),
                         Divider(uint32_t(total)), row);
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
    const size_t len = size_t(rowBytes);
    const int count = 2 * radius + 1;

    std::vector<int> weights;
    std::vector<uint8_t> work, ring, blank;
    std::vector<const uint8_t*> above, below;
    SymmetricTaps taps;
    RowTaps across;
    int total = 1, reach = 0;
    size_t slots = 1;
    try {
        weights.resize(size_t(count));
        total = BuildKernel(weights.data(), radius);
        taps = SplitSymmetric(weights.data(), radius, total);
        if (!taps.ok) return;  // our own kernels always split
        // Only rows under non-zero taps are kept: the output row and its reach on either side.
        reach = taps.pairs ? taps.offsets.back() : 0;
        slots = size_t(2 * reach + 1);
        work.resize(len + 2 * size_t(radius));
        ring.resize(slots * len);
        blank.assign(len, 255);
        above.resize(size_t(taps.pairs) + 1);
        below.resize(size_t(taps.pairs) + 1);
        across.Point(work.data(), radius, taps);
    } catch (const std::bad_alloc&) {
        return;
    }
    const Divider div{uint32_t(total)};

    // Input row y, blurred across, lives in slot y mod slots; rows beyond the plane read 255.
    auto slotOf = [&](int y) -> const uint8_t* {
        if (y < 0 || y >= rows) return blank.data();
        return ring.data() + size_t(y % int(slots)) * len;
    };
    auto enter = [&](int y) {
        if (y < 0 || y >= rows) return;
        uint8_t* dst = ring.data() + size_t(y % int(slots)) * len;
        PadRow(plane + size_t(y) * stride, work.data(), rowBytes, radius);
        CombineSymmetric(work.data() + radius, taps.centreWeight, across.left.data(),
                         across.right.data(), taps.weights.data(), taps.pairs, len, div, dst);
    };

    for (int y = 0; y < reach; ++y) enter(y);
    for (int j = 0; j < rows; ++j) {
        // The newest row enters before row j is written, so it is still the input row.
        enter(j + reach);
        for (int p = 0; p < taps.pairs; ++p) {
            above[size_t(p)] = slotOf(j - taps.offsets[size_t(p)]);
            below[size_t(p)] = slotOf(j + taps.offsets[size_t(p)]);
        }
        CombineSymmetric(slotOf(j), taps.centreWeight, above.data(), below.data(),
                         taps.weights.data(), taps.pairs, len, div, plane + size_t(j) * stride);

        if (j % 100 == 0) {
            PumpMessages();
            if (IsInterrupted()) return;
        }
    }
}
