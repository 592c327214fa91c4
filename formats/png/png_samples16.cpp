// FileToHost16 is (v * 32768 + 32767) / 65535. With y = v * 32768 + 32768 that quotient
// is (y + (y >> 16)) >> 16 for every 16-bit v (checked for all of them by the tests),
// which SSE2 works out for eight samples at once in 32-bit lanes; the rest go one by one.
#include "png_samples16.h"

#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "png_image.h"

namespace {

size_t ConvertedBySse2(uint8_t* row, size_t bytes) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi32(32768);
    const __m128i topBit = _mm_set1_epi16(short(-32768));
    size_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        __m128i low = _mm_add_epi32(_mm_slli_epi32(_mm_unpacklo_epi16(v, zero), 15), half);
        __m128i high = _mm_add_epi32(_mm_slli_epi32(_mm_unpackhi_epi16(v, zero), 15), half);
        low = _mm_srli_epi32(_mm_add_epi32(low, _mm_srli_epi32(low, 16)), 16);
        high = _mm_srli_epi32(_mm_add_epi32(high, _mm_srli_epi32(high, 16)), 16);
        // 0..32768 does not fit a signed pack: packed 32768 lower, then raised again.
        const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(low, half),
                                               _mm_sub_epi32(high, half));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_xor_si128(packed, topBit));
    }
    return i;
#else
    (void)row;
    (void)bytes;
    return 0;
#endif
}

}  // namespace

void FileRowToHost16(uint8_t* row, size_t bytes) {
    for (size_t i = ConvertedBySse2(row, bytes); i + 1 < bytes; i += 2) {
        const uint16_t v = FileToHost16(uint16_t((row[i] << 8) | row[i + 1]));
        memcpy(row + i, &v, 2);
    }
}
