// The blur's weighted sums over whole vectors, written once for any vector width: gauss_blur.cpp
// builds them for SSE2 (16 values a step), gauss_blur_avx2.cpp for AVX2 (32 values a step) on
// processors that have it. Both give exactly the same bytes.
//
// Everything here is a template of the vector operations V (simd_sse2.h, simd_avx2.h), which
// live in each file's own unnamed namespace: no code compiled for AVX2 can be shared with, or
// chosen by the linker for, the SSE2 build.
#pragma once

#include <cstddef>
#include <cstdint>

namespace blur_sums {

// One kernel as the vector sums take it: the exact floor division by its total (a multiply and a
// shift) and the weights of each two terms side by side (term 0 is the centre, term p + 1 pair p),
// low half term 2k, high half 2k + 1, as the 16-bit multiply-adds take them.
struct Kernel {
    uint32_t multiplier = 1;
    unsigned shift = 0;
    const uint32_t* twoTerms = nullptr;
    int terms = 1;
};

// One row of sums: out[x] = ((centre[x] * w0 + sum over p of (a[p][x] + b[p][x]) * w[p + 1]) /
// total) ^ flip for x in [0, len).
//
// spans, when given, holds spanCount ranges [from, to) in order, each at least 16 long: only
// values in them can have taps that read different inputs. Everywhere else every tap reads the
// centre, whose sums are it times the total: the value is its centre, exactly.
// run, when given, holds for each value how many inputs in a row before it (and not counting
// it) are alike down the taps: where all of a block have at least need, every tap of each value
// reads its centre, so the block is its centre.
// near: pair p reads the values p + 1 before and after the centre (a and b unused), at addresses
// known from the centre's.
struct Row {
    const uint8_t* centre = nullptr;
    const uint8_t* const* a = nullptr;
    const uint8_t* const* b = nullptr;
    size_t len = 0;
    uint8_t flip = 0;
    uint8_t* out = nullptr;
    const int* spans = nullptr;
    size_t spanCount = 0;
    const uint8_t* run = nullptr;
    uint8_t need = 0;
    bool near = false;
};

// The AVX2 build of Combine (gauss_blur_avx2.cpp); call only where CpuHasAvx2.
size_t CombineAvx2(const Kernel& k, const Row& row);

// The sums of one row, V::kWidth values at a time: each term (the centre, or a + b of a pair) is
// widened to 16 bits, two terms are interleaved and the multiply-add adds their weighted values
// into 32 bits. Terms stay below 511 and weights below 32768, so no product or sum overflows.
// Returns where it stopped: len, or 0 for rows shorter than a vector. Values outside spans, and
// blocks written more than once where they overlap, are exact all the same: out is never an
// input.
//
// Terms is the number of terms when it is known when compiling (the loop over them then
// unrolls, keeping pointers and weights in registers), or 0.
template <class V, int Terms, bool Near>
size_t CombineTerms(const Kernel& k, const Row& row) {
    using T = typename V::T;
    constexpr size_t W = V::kWidth;
    const uint8_t* const centre = row.centre;
    const uint8_t* const* const a = row.a;
    const uint8_t* const* const b = row.b;
    const size_t len = row.len;
    uint8_t* const out = row.out;
    const T zero = V::Zero();
    const T m = V::Set32(int(k.multiplier));
    const auto shift = V::Count(int(k.shift));
    const T flipv = V::Set8(char(row.flip));
    const int terms = Terms > 0 ? Terms : k.terms;
    // The weights of each two terms, spread once for the row.
    constexpr int kKeptWeights = Terms > 0 ? (Terms + 1) / 2 : 1;
    T kept[kKeptWeights];
    for (int i = 0; i < kKeptWeights && Terms > 0; ++i) kept[i] = V::Set32(int(k.twoTerms[i]));
    // floor(n / d) of the 32-bit sums by the divider's 32 x 32 -> 64-bit multiply and shift.
    auto divide = [&](T n) __attribute__((always_inline)) {
        const T even = V::Srl64(V::MulU32(n, m), shift);
        const T odd = V::Srl64(V::MulU32(V::Srli64(n, 32), m), shift);
        // Each quotient is at most 255, so it fills the low half of its 64-bit lane alone.
        return V::Or(even, V::Slli64(odd, 32));
    };
    // Inlined: a call per block would save and restore the vector registers the Windows calling
    // convention keeps (xmm6 to xmm15) and reload every tap pointer, for each block.
    auto block = [&](size_t x) __attribute__((always_inline)) {
        T acc0 = zero, acc1 = zero, acc2 = zero, acc3 = zero;
        // Term t widened to 16 bits: lo holds the low eight values of each 16, hi the high.
        auto term = [&](int t, T& lo, T& hi) {
            if (t == 0) {
                const T c = V::Load(centre + x);
                lo = V::Lo8(c, zero);
                hi = V::Hi8(c, zero);
                return;
            }
            const uint8_t* const pa = Near ? centre - t : a[t - 1];
            const uint8_t* const pb = Near ? centre + t : b[t - 1];
            const T va = V::Load(pa + x);
            const T vb = V::Load(pb + x);
            lo = V::Add16(V::Lo8(va, zero), V::Lo8(vb, zero));
            hi = V::Add16(V::Hi8(va, zero), V::Hi8(vb, zero));
        };
        for (int t = 0; t < terms; t += 2) {
            T lo0, hi0, lo1 = zero, hi1 = zero;
            term(t, lo0, hi0);
            if (t + 1 < terms) term(t + 1, lo1, hi1);
            const T w = Terms > 0 ? kept[t / 2] : V::Set32(int(k.twoTerms[t / 2]));
            acc0 = V::Add32(acc0, V::Madd(V::Lo16(lo0, lo1), w));
            acc1 = V::Add32(acc1, V::Madd(V::Hi16(lo0, lo1), w));
            acc2 = V::Add32(acc2, V::Madd(V::Lo16(hi0, hi1), w));
            acc3 = V::Add32(acc3, V::Madd(V::Hi16(hi0, hi1), w));
        }
        // The packs undo the unpacks, within each 16 values, so the bytes come back in order.
        const T q01 = V::PackS32(divide(acc0), divide(acc1));
        const T q23 = V::PackS32(divide(acc2), divide(acc3));
        V::Store(out + x, V::Xor(V::PackU16(q01, q23), flipv));
    };
    auto copyCentre = [&](size_t x) __attribute__((always_inline)) { V::Store(out + x, V::Xor(V::Load(centre + x), flipv)); };
    if (len < W) return 0;
    size_t x = 0;
    if (row.spans) {
        for (; x + W <= len; x += W) copyCentre(x);
        for (; x < len; ++x) out[x] = uint8_t(centre[x] ^ row.flip);
        for (size_t i = 0; i < row.spanCount; ++i) {
            const size_t to = size_t(row.spans[2 * i + 1]);
            size_t at = size_t(row.spans[2 * i]);
            for (; at + W < to; at += W) block(at);
            // The last block ends at the span's end, or covers the row's start where the span
            // is shorter than a block.
            block(to >= W ? to - W : 0);
        }
        return len;
    }
    if (row.run) {
        const T needv = V::Set8(char(row.need));
        auto blockOrCentre = [&](size_t at) __attribute__((always_inline)) {
            const T r = V::Load(row.run + at);
            if (V::AllSet(V::CmpEq8(V::MaxU8(r, needv), r)))
                copyCentre(at);
            else
                block(at);
        };
        for (; x + W <= len; x += W) blockOrCentre(x);
        if (x < len) blockOrCentre(len - W);
        return len;
    }
    for (; x + W <= len; x += W) block(x);
    // The last values as one more block that overlaps the one before.
    if (x < len) block(len - W);
    return len;
}

// CombineTerms with the number of terms fixed when compiling, for kernels of up to 16 terms.
template <class V>
size_t Combine(const Kernel& k, const Row& row) {
    switch (k.terms) {
#define VELMORA_BLUR_TERMS(n) \
    case n: return row.near ? CombineTerms<V, n, true>(k, row) : CombineTerms<V, n, false>(k, row);
    VELMORA_BLUR_TERMS(1) VELMORA_BLUR_TERMS(2) VELMORA_BLUR_TERMS(3) VELMORA_BLUR_TERMS(4)
    VELMORA_BLUR_TERMS(5) VELMORA_BLUR_TERMS(6) VELMORA_BLUR_TERMS(7) VELMORA_BLUR_TERMS(8)
    VELMORA_BLUR_TERMS(9) VELMORA_BLUR_TERMS(10) VELMORA_BLUR_TERMS(11) VELMORA_BLUR_TERMS(12)
    VELMORA_BLUR_TERMS(13) VELMORA_BLUR_TERMS(14) VELMORA_BLUR_TERMS(15) VELMORA_BLUR_TERMS(16)
#undef VELMORA_BLUR_TERMS
    default: return CombineTerms<V, 0, false>(k, row);
    }
}

}  // namespace blur_sums
