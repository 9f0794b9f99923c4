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

// Exact floor(n / d) for n <= 255 * d and d < 2^20 by one multiply and shift: with
// m = ceil(2^48 / d) the error term n * (m * d - 2^48) stays below 2^48.
class Divider {
public:
    explicit Divider(uint32_t d) : d_(d ? d : 1), fast_(d_ < (1u << 20)),
        m_(((uint64_t(1) << 48) + d_ - 1) / d_) {}
    uint8_t operator()(uint32_t n) const {
        uint32_t q = fast_ ? uint32_t((uint64_t(n) * m_) >> 48) : n / d_;
        return uint8_t(q > 255 ? 255 : q);
    }
private:
    uint32_t d_;
    bool fast_;
    uint64_t m_;
};

// First and last non-zero weight; zero taps contribute nothing, so the passes skip them.
void NonZeroRange(const int* weights, int count, int& lo, int& hi) {
    lo = 0;
    while (lo < count && weights[lo] == 0) ++lo;
    hi = count - 1;
    while (hi > lo && weights[hi] == 0) --hi;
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

void GaussBlur::BlurRow(uint8_t* row, uint8_t* work, int length, int radius, int total,
                        const int* weights) {
    if (!row || !work || !weights || length <= 0 || radius < 0) return;
    std::memset(work, 255, size_t(radius));
    std::memcpy(work + radius, row, size_t(length));
    std::memset(work + radius + length, 255, size_t(radius));

    const int count = 2 * radius + 1;
    int lo, hi;
    NonZeroRange(weights, count, lo, hi);
    const Divider div{uint32_t(total > 0 ? total : 1)};

    // Chunked so the accumulator lives on the stack and the tap loop vectorises.
    constexpr int kChunk = 512;
    uint32_t acc[kChunk];
    for (int start = 0; start < length; start += kChunk) {
        const int n = length - start < kChunk ? length - start : kChunk;
        std::memset(acc, 0, sizeof(uint32_t) * size_t(n));
        for (int k = lo; k <= hi && k < count; ++k) {
            const uint32_t w = uint32_t(weights[k]);
            if (!w) continue;
            const uint8_t* src = work + start + k;
            for (int j = 0; j < n; ++j) acc[j] += src[j] * w;
        }
        for (int j = 0; j < n; ++j) row[start + j] = div(acc[j]);
    }
}

void GaussBlur::Blur(uint8_t* plane, int rowBytes, int rows, int radius) {
    if (radius <= 0 || radius > kMaxRadius || !plane || rowBytes <= 0 || rows <= 0) return;
    const size_t stride = (size_t(rowBytes) + 3) / 4 * 4;
    const size_t len = size_t(rowBytes);
    const int count = 2 * radius + 1;

    std::vector<int> weights;
    std::vector<uint8_t> work, ring, blank;
    std::vector<uint32_t> acc;
    int total, lo, hi;
    size_t slots;
    try {
        weights.resize(size_t(count));
        total = BuildKernel(weights.data(), radius);
        NonZeroRange(weights.data(), count, lo, hi);
        // Only rows under non-zero taps are kept: offsets lo - radius .. hi - radius.
        slots = size_t(hi - lo + 1);
        work.resize(len + 2 * size_t(radius));
        ring.resize(slots * len);
        blank.assign(len, 255);
        acc.resize(len);
    } catch (const std::bad_alloc&) {
        return;
    }
    const Divider div{uint32_t(total)};
    const int ahead = hi - radius;  // rows below the output row that the taps reach

    auto slotOf = [&](int y) -> uint8_t* {
        if (y < 0 || y >= rows) return blank.data();
        return ring.data() + size_t(y % int(slots)) * len;
    };
    auto enter = [&](int y) {
        if (y < 0 || y >= rows) return;
        uint8_t* dst = slotOf(y);
        std::memcpy(dst, plane + size_t(y) * stride, len);
        BlurRow(dst, work.data(), rowBytes, radius, total, weights.data());
    };

    // Prime the window with the rows below row 0 that the first output row reads.
    for (int y = 0; y < ahead; ++y) enter(y);

    for (int j = 0; j < rows; ++j) {
        // The newest row enters before row j is written, so it is still the input row.
        enter(j + ahead);
        std::memset(acc.data(), 0, len * sizeof(uint32_t));
        for (int k = lo; k <= hi; ++k) {
            const uint32_t w = uint32_t(weights[size_t(k)]);
            if (!w) continue;
            const uint8_t* src = slotOf(j - radius + k);
            uint32_t* a = acc.data();
            for (size_t x = 0; x < len; ++x) a[x] += src[x] * w;
        }
        uint8_t* out = plane + size_t(j) * stride;
        for (size_t x = 0; x < len; ++x) out[x] = div(acc[x]);

        if (j % 100 == 0) {
            PumpMessages();
            if (IsInterrupted()) return;
        }
    }
}
