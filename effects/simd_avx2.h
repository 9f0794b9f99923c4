// The vector operations the width-generic loops (blur_sums.h, metal_smooth.h) take, in AVX2:
// 32 bytes, eight pixels a step. The unpacks and packs work within each 16-byte half, as the SSE2
// ones do on 16 bytes, so a loop that unpacks and packs again gets its values back in order.
// Only files built for AVX2 include it.
// Each is in an unnamed namespace: every file that includes it gets its own copy, so code built
// for one width is never shared with, or chosen by the linker for, a file built for the other.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace {

struct Avx2Ops {
    using T = __m256i;
    static constexpr size_t kWidth = 32;
    static T Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
    static void Store(void* p, T v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
    static T Zero() { return _mm256_setzero_si256(); }
    static T Set32(int v) { return _mm256_set1_epi32(v); }
    static T Set8(char v) { return _mm256_set1_epi8(v); }
    static __m128i Count(int n) { return _mm_cvtsi32_si128(n); }
    static T Lo8(T a, T b) { return _mm256_unpacklo_epi8(a, b); }
    static T Hi8(T a, T b) { return _mm256_unpackhi_epi8(a, b); }
    static T Lo16(T a, T b) { return _mm256_unpacklo_epi16(a, b); }
    static T Hi16(T a, T b) { return _mm256_unpackhi_epi16(a, b); }
    static T Lo32(T a, T b) { return _mm256_unpacklo_epi32(a, b); }
    static T Hi32(T a, T b) { return _mm256_unpackhi_epi32(a, b); }
    static T Add16(T a, T b) { return _mm256_add_epi16(a, b); }
    static T Add32(T a, T b) { return _mm256_add_epi32(a, b); }
    static T Sub32(T a, T b) { return _mm256_sub_epi32(a, b); }
    static T Madd(T a, T b) { return _mm256_madd_epi16(a, b); }
    static T MulU32(T a, T b) { return _mm256_mul_epu32(a, b); }
    static T MulHiU16(T a, T b) { return _mm256_mulhi_epu16(a, b); }
    static T Srl64(T a, __m128i n) { return _mm256_srl_epi64(a, n); }
    static T Srli64(T a, int n) { return _mm256_srli_epi64(a, n); }
    static T Slli64(T a, int n) { return _mm256_slli_epi64(a, n); }
    static T Srli32(T a, int n) { return _mm256_srli_epi32(a, n); }
    static T Slli32(T a, int n) { return _mm256_slli_epi32(a, n); }
    static T Srai32(T a, int n) { return _mm256_srai_epi32(a, n); }
    static T Srli16(T a, int n) { return _mm256_srli_epi16(a, n); }
    static T Slli16(T a, int n) { return _mm256_slli_epi16(a, n); }
    static T And(T a, T b) { return _mm256_and_si256(a, b); }
    static T AndNot(T a, T b) { return _mm256_andnot_si256(a, b); }
    static T Or(T a, T b) { return _mm256_or_si256(a, b); }
    static T Xor(T a, T b) { return _mm256_xor_si256(a, b); }
    static T PackS32(T a, T b) { return _mm256_packs_epi32(a, b); }
    static T PackU16(T a, T b) { return _mm256_packus_epi16(a, b); }
    static T CmpEq8(T a, T b) { return _mm256_cmpeq_epi8(a, b); }
    static T CmpEq32(T a, T b) { return _mm256_cmpeq_epi32(a, b); }
    static T MaxU8(T a, T b) { return _mm256_max_epu8(a, b); }
    // Whether every byte of v has its top bit set.
    static bool AllSet(T v) { return _mm256_movemask_epi8(v) == -1; }
};

}  // namespace
