// The blur's sums 32 values a step, for processors with AVX2 (this file alone is built for it;
// gauss_blur.cpp calls in only after asking the processor).
#include <immintrin.h>

#include "effects/blur_sums.h"

namespace {

// The vector operations of the sums (blur_sums.h) in AVX2. The unpacks and packs work within
// each 16-value half, as the SSE2 ones do on 16 values, so the sums come out in the same order.
struct Avx2Ops {
    using T = __m256i;
    static constexpr size_t kWidth = 32;
    static T Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(uint8_t* p, T v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static T Zero() { return _mm256_setzero_si256(); }
    static T Set32(int v) { return _mm256_set1_epi32(v); }
    static T Set8(char v) { return _mm256_set1_epi8(v); }
    static __m128i Count(int n) { return _mm_cvtsi32_si128(n); }
    static T Lo8(T a, T b) { return _mm256_unpacklo_epi8(a, b); }
    static T Hi8(T a, T b) { return _mm256_unpackhi_epi8(a, b); }
    static T Lo16(T a, T b) { return _mm256_unpacklo_epi16(a, b); }
    static T Hi16(T a, T b) { return _mm256_unpackhi_epi16(a, b); }
    static T Add16(T a, T b) { return _mm256_add_epi16(a, b); }
    static T Add32(T a, T b) { return _mm256_add_epi32(a, b); }
    static T Madd(T a, T b) { return _mm256_madd_epi16(a, b); }
    static T MulU32(T a, T b) { return _mm256_mul_epu32(a, b); }
    static T Srl64(T a, __m128i n) { return _mm256_srl_epi64(a, n); }
    static T Srli64By32(T a) { return _mm256_srli_epi64(a, 32); }
    static T Slli64By32(T a) { return _mm256_slli_epi64(a, 32); }
    static T Or(T a, T b) { return _mm256_or_si256(a, b); }
    static T Xor(T a, T b) { return _mm256_xor_si256(a, b); }
    static T PackS32(T a, T b) { return _mm256_packs_epi32(a, b); }
    static T PackU16(T a, T b) { return _mm256_packus_epi16(a, b); }
    static T CmpEq8(T a, T b) { return _mm256_cmpeq_epi8(a, b); }
    static T MaxU8(T a, T b) { return _mm256_max_epu8(a, b); }
    static bool AllSet(T v) { return _mm256_movemask_epi8(v) == -1; }
};

}  // namespace

namespace blur_sums {

size_t CombineAvx2(const Kernel& k, const Row& row) { return Combine<Avx2Ops>(k, row); }

}  // namespace blur_sums
