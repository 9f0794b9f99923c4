// The vector operations the width-generic loops (blur_sums.h, metal_smooth.h) take, in SSE2:
// 16 bytes, four pixels a step.
// Each is in an unnamed namespace: every file that includes it gets its own copy, so code built
// for one width is never shared with, or chosen by the linker for, a file built for the other.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace {

struct Sse2Ops {
    using T = __m128i;
    static constexpr size_t kWidth = 16;
    static T Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
    static void Store(void* p, T v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
    static T Zero() { return _mm_setzero_si128(); }
    static T Set32(int v) { return _mm_set1_epi32(v); }
    static T Set8(char v) { return _mm_set1_epi8(v); }
    static __m128i Count(int n) { return _mm_cvtsi32_si128(n); }
    static T Lo8(T a, T b) { return _mm_unpacklo_epi8(a, b); }
    static T Hi8(T a, T b) { return _mm_unpackhi_epi8(a, b); }
    static T Lo16(T a, T b) { return _mm_unpacklo_epi16(a, b); }
    static T Hi16(T a, T b) { return _mm_unpackhi_epi16(a, b); }
    static T Lo32(T a, T b) { return _mm_unpacklo_epi32(a, b); }
    static T Hi32(T a, T b) { return _mm_unpackhi_epi32(a, b); }
    static T Add16(T a, T b) { return _mm_add_epi16(a, b); }
    static T Add32(T a, T b) { return _mm_add_epi32(a, b); }
    static T Sub32(T a, T b) { return _mm_sub_epi32(a, b); }
    static T Madd(T a, T b) { return _mm_madd_epi16(a, b); }
    static T MulU32(T a, T b) { return _mm_mul_epu32(a, b); }
    static T MulHiU16(T a, T b) { return _mm_mulhi_epu16(a, b); }
    static T Srl64(T a, __m128i n) { return _mm_srl_epi64(a, n); }
    static T Srli64(T a, int n) { return _mm_srli_epi64(a, n); }
    static T Slli64(T a, int n) { return _mm_slli_epi64(a, n); }
    static T Srli32(T a, int n) { return _mm_srli_epi32(a, n); }
    static T Slli32(T a, int n) { return _mm_slli_epi32(a, n); }
    static T Srai32(T a, int n) { return _mm_srai_epi32(a, n); }
    static T Srli16(T a, int n) { return _mm_srli_epi16(a, n); }
    static T Slli16(T a, int n) { return _mm_slli_epi16(a, n); }
    static T And(T a, T b) { return _mm_and_si128(a, b); }
    static T AndNot(T a, T b) { return _mm_andnot_si128(a, b); }
    static T Or(T a, T b) { return _mm_or_si128(a, b); }
    static T Xor(T a, T b) { return _mm_xor_si128(a, b); }
    static T PackS32(T a, T b) { return _mm_packs_epi32(a, b); }
    static T PackU16(T a, T b) { return _mm_packus_epi16(a, b); }
    static T CmpEq8(T a, T b) { return _mm_cmpeq_epi8(a, b); }
    static T CmpEq32(T a, T b) { return _mm_cmpeq_epi32(a, b); }
    static T MaxU8(T a, T b) { return _mm_max_epu8(a, b); }
    // Whether every byte of v has its top bit set.
    static bool AllSet(T v) { return _mm_movemask_epi8(v) == 0xFFFF; }
};

}  // namespace
