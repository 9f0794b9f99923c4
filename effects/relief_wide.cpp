// The relief stages' row loops in AVX2 (see relief_wide.h): the same sums and the same float
// steps as the SSE2 loops, each at least as many values a step. Single float divisions and truncations
// give the same bits at any width; nothing here is contracted into a fused multiply-add (the
// build allows none). The 256-bit unpacks and packs work within each 128-bit half, so where a
// loop unpacks and packs again, the values come back in order.
#include <immintrin.h>

#include <initializer_list>

#include "effects/metal_smooth.h"
#include "effects/relief_wide.h"
#include "effects/simd_avx2.h"

namespace relief {

size_t DiamondRowAvx2(const uint8_t* r0, size_t n, uint16_t* d) {
    const uint8_t* rm1 = r0 - n;
    const uint8_t* rp1 = r0 + n;
    const uint8_t* rm2 = rm1 - n;
    const uint8_t* rp2 = rp1 + n;
    auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    auto widen = [](__m128i v) { return _mm256_cvtepu8_epi16(v); };
    size_t px = 2;
    for (; px + 18 <= n; px += 16) {
        // The eight terms that between them cover every height the sums read: all 0 (beyond the
        // blur's reach), so are the sums.
        const __m128i outer[8] = {load(r0 + px - 2),  load(r0 + px + 2),  load(rm1 + px - 1), load(rm1 + px + 1),
                                  load(rp1 + px - 1), load(rp1 + px + 1), load(rm2 + px),     load(rp2 + px)};
        __m128i any = outer[0];
        for (int i = 1; i < 8; ++i) any = _mm_or_si128(any, outer[i]);
        if (_mm_testz_si128(any, any)) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + px), _mm256_setzero_si256());
            continue;
        }
        __m256i sum = widen(outer[0]);
        for (int i = 1; i < 8; ++i) sum = _mm256_add_epi16(sum, widen(outer[i]));
        for (const uint8_t* p : {rm1 + px, r0 + px - 1, r0 + px, r0 + px + 1, rp1 + px}) sum = _mm256_add_epi16(sum, widen(load(p)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + px), sum);
    }
    return px;
}

int LightRowAvx2(uint32_t* row, const uint16_t* d, int base, int x0, int x1, ptrdiff_t ax, ptrdiff_t ay,
                 ptrdiff_t ay2, int16_t light, float gain) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i six = _mm256_set1_epi16(6);
    // Signed division by 13 rounding toward zero: (s * 20165) >> 18, plus one for negative s.
    const __m256i magic = _mm256_set1_epi16(20165);
    const __m256i lightv = _mm256_set1_epi16(light);
    const __m256 gainv = _mm256_set1_ps(gain);
    const __m256 lo = _mm256_set1_ps(-4096.0f), hi = _mm256_set1_ps(4096.0f);
    // The change goes to blue, green and red, never to alpha.
    const __m256i colour = _mm256_set1_epi64x(0x0000FFFFFFFFFFFFll);
    auto load = [](const uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); };
    int x = x0;
    for (; x + 16 <= x1; x += 16) {
        uint32_t* px = row + x;
        const __m256i p0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px));
        const __m256i p1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px + 8));
        const __m256i clear0 = _mm256_cmpeq_epi32(_mm256_srli_epi32(p0, 24), zero);
        const __m256i clear1 = _mm256_cmpeq_epi32(_mm256_srli_epi32(p1, 24), zero);
        // Sixteen transparent pixels (much of the box around the text) stay as they are.
        if (_mm256_movemask_epi8(_mm256_and_si256(clear0, clear1)) == -1) continue;
        const uint16_t* c = d + (x + base);
        const __m256i others = _mm256_add_epi16(
            _mm256_add_epi16(_mm256_add_epi16(load(c + ax), load(c + 2 * ax)), _mm256_add_epi16(load(c + ay), load(c + ay2))),
            _mm256_add_epi16(load(c + ax + ay), load(c + 2 * ax + ay2)));
        const __m256i sum = _mm256_sub_epi16(_mm256_mullo_epi16(load(c), six), others);
        const __m256i s13 =
            _mm256_sub_epi16(_mm256_srai_epi16(_mm256_mulhi_epi16(sum, magic), 2), _mm256_srai_epi16(sum, 15));
        // No slope anywhere (the flat inside of the text): no change.
        if (_mm256_testz_si256(s13, s13)) continue;
        const __m256i plo = _mm256_mullo_epi16(s13, lightv), phi = _mm256_mulhi_epi16(s13, lightv);
        auto change = [&](__m256i prod) {
            __m256 q = _mm256_div_ps(_mm256_cvtepi32_ps(prod), gainv);
            q = _mm256_min_ps(_mm256_max_ps(q, lo), hi);
            return _mm256_cvttps_epi32(q);
        };
        // The unpacks and the pack work within each half of eight, so the changes come back in
        // pixel order.
        const __m256i delta =
            _mm256_packs_epi32(change(_mm256_unpacklo_epi16(plo, phi)), change(_mm256_unpackhi_epi16(plo, phi)));
        for (int half = 0; half < 2; ++half) {
            const __m256i p = half ? p1 : p0;
            const __m256i clear = half ? clear1 : clear0;
            // The changes of this half's eight pixels, four to each 128-bit lane, then each four
            // times (once per channel) beside the pixel's channels.
            const __m256i eight = half ? _mm256_permute4x64_epi64(delta, 0x32) : _mm256_permute4x64_epi64(delta, 0x10);
            const __m256i dd = _mm256_unpacklo_epi16(eight, eight);
            const __m256i d01 = _mm256_and_si256(_mm256_unpacklo_epi32(dd, dd), colour);
            const __m256i d23 = _mm256_and_si256(_mm256_unpackhi_epi32(dd, dd), colour);
            const __m256i lit = _mm256_packus_epi16(_mm256_add_epi16(_mm256_unpacklo_epi8(p, zero), d01),
                                                    _mm256_add_epi16(_mm256_unpackhi_epi8(p, zero), d23));
            const __m256i out = _mm256_blendv_epi8(lit, p, clear);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(px + 8 * half), out);
        }
    }
    return x;
}

int SmoothRowAvx2(uint32_t* row, const uint32_t* m, ptrdiff_t up, ptrdiff_t down, int x, int x1) {
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    for (const uint32_t* at = m; x + 8 <= x1; x += 8, at += 8) {
        const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
        // Beside the text: transparent pixels stay as they are.
        if (_mm256_testz_si256(px, alphaMask)) continue;
        metal_smooth::SmoothBlock<Avx2Ops>(row + x, at, up, down);
    }
    return x;
}

int MapGreyAvx2(const uint32_t* src, const uint8_t* grey, const uint32_t* ofGrey, uint32_t* out, int x, int x1) {
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    for (; x + 8 <= x1; x += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
        const __m256i clear = _mm256_cmpeq_epi32(_mm256_and_si256(p, alphaMask), _mm256_setzero_si256());
        __m256i c = _mm256_setzero_si256();
        if (_mm256_movemask_epi8(clear) != -1) {
            const __m256i index = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(grey + x)));
            c = _mm256_andnot_si256(clear, _mm256_i32gather_epi32(reinterpret_cast<const int*>(ofGrey), index, 4));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), c);
    }
    return x;
}

int GreysAvx2(const uint32_t* src, const uint32_t* table, uint8_t* dst, int x, int x1) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    for (; x + 8 <= x1; x += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
        const __m256i clear = _mm256_cmpeq_epi32(_mm256_and_si256(p, alphaMask), zero);
        if (_mm256_movemask_epi8(clear) == -1) {
            // Around the text.
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + x), _mm_set1_epi8(static_cast<char>(table[256])));
            continue;
        }
        const __m256i alike =
            _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_xor_si256(p, _mm256_srli_epi32(p, 8)), _mm256_set1_epi32(0xFFFF)), zero);
        if (_mm256_movemask_epi8(_mm256_or_si256(alike, clear)) != -1) break;
        // The blue byte of an inked pixel, 256 for a transparent one.
        const __m256i index = _mm256_blendv_epi8(_mm256_and_si256(p, _mm256_set1_epi32(0xFF)), _mm256_set1_epi32(256), clear);
        const __m256i v = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), index, 4);
        const __m128i v16 = _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + x), _mm_packus_epi16(v16, v16));
    }
    return x;
}

}  // namespace relief
