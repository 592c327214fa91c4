// Two groups of four samples per step in eight lanes: two pixels of up to four planes,
// or the two halves of a pixel of more. The same operations as the SSE2 kernel lane for
// lane. Only called where the processor and the operating system support AVX2; the
// functions carry the target themselves, as the AVX2 noise kernel does.
#include "engine/level_kernel.h"

#include <string.h>

#include "engine/sample_values.h"

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>

#define KESTRANE_AVX2 __attribute__((target("avx2")))

KESTRANE_AVX2 static inline __m256 Join(__m128 low, __m128 high) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
}

KESTRANE_AVX2 static inline __m256 PlaneValues8(const uint8_t* a, const uint8_t* b) {
    int32_t bytesA, bytesB;
    memcpy(&bytesA, a, sizeof bytesA);
    memcpy(&bytesB, b, sizeof bytesB);
    const __m128i both = _mm_unpacklo_epi32(_mm_cvtsi32_si128(bytesA),
                                            _mm_cvtsi32_si128(bytesB));
    const __m256i ints = _mm256_cvtepu8_epi32(both);
    const __m256d scale = _mm256_set1_pd(kInverse255);
    const __m256d low = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(ints)), scale);
    const __m256d high = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(ints, 1)),
                                       scale);
    return Join(_mm256_cvtpd_ps(low), _mm256_cvtpd_ps(high));
}

KESTRANE_AVX2 static inline __m256 PlaneValues16(const uint8_t* a, const uint8_t* b) {
    const __m128i both = _mm_unpacklo_epi64(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
    const __m256i ints = _mm256_cvtepu16_epi32(both);
    return _mm256_mul_ps(_mm256_cvtepi32_ps(ints), _mm256_set1_ps(1.0f / 32768.0f));
}

KESTRANE_AVX2 static inline __m256i Above(__m256 thresholds, __m256 s) {
    return _mm256_castps_si256(_mm256_cmp_ps(thresholds, s, _CMP_GT_OQ));
}

KESTRANE_AVX2 static inline __m256 Pair(float a, float b) {
    return Join(_mm_set1_ps(a), _mm_set1_ps(b));
}

// The thresholds of groups A and B: their pixels' (ca and cb, the same pixel for two
// halves), summed as "above" counts of -1 each.
KESTRANE_AVX2 static inline __m256i AboveSum(const ThresholdRun& run, int32_t ca, int32_t cb,
                                             __m256 s) {
    if (!run.lower) return _mm256_slli_epi32(Above(Pair(run.upper[ca], run.upper[cb]), s), 2);
    const __m256i u = _mm256_add_epi32(
        Above(Pair(run.upper[2 * ca], run.upper[2 * cb]), s),
        Above(Pair(run.upper[2 * ca + 1], run.upper[2 * cb + 1]), s));
    const __m256i l = _mm256_add_epi32(
        Above(Pair(run.lower[2 * ca], run.lower[2 * cb]), s),
        Above(Pair(run.lower[2 * ca + 1], run.lower[2 * cb + 1]), s));
    return _mm256_add_epi32(u, l);
}

// Levels of groups A (to a) and B (to b), in that order, so that B's store replaces
// whatever of A's four bytes lay beyond A's pixel.
KESTRANE_AVX2 static inline void StoreGroups(__m256 s, __m256i above, uint8_t* a, uint8_t* b) {
    const __m256i empty = _mm256_castps_si256(_mm256_cmp_ps(s, _mm256_setzero_ps(), _CMP_LE_OQ));
    const __m256i full = _mm256_castps_si256(_mm256_cmp_ps(s, _mm256_set1_ps(1.0f), _CMP_GE_OQ));
    const __m256i count = _mm256_add_epi32(_mm256_set1_epi32(4),
                                           _mm256_andnot_si256(full, above));
    const __m256i levels = _mm256_andnot_si256(empty, count);
    const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(levels),
                                          _mm256_extracti128_si256(levels, 1));
    const __m128i bytes = _mm_packus_epi16(words, words);
    const int32_t first = _mm_cvtsi128_si32(bytes);
    const int32_t second = _mm_cvtsi128_si32(_mm_srli_si128(bytes, 4));
    memcpy(a, &first, sizeof first);
    memcpy(b, &second, sizeof second);
}

KESTRANE_AVX2 static inline __m256 PlaneValues(const uint8_t* a, const uint8_t* b, int bps) {
    return bps == 2 ? PlaneValues16(a, b) : PlaneValues8(a, b);
}

KESTRANE_AVX2 int32_t ThresholdRunAvx2(const ThresholdRun& run, int32_t width) {
    const int bps = run.bytesPerSample;
    if (run.planes > 4) {
        const int32_t done = WholeGroupPixels(run, width, 2);
        for (int32_t c = 0; c < done; c++) {
            const uint8_t* pixel = run.first + c * run.pixelBytes;
            uint8_t* levels = run.levels + static_cast<ptrdiff_t>(c) * run.planes;
            const __m256 s = PlaneValues(pixel, pixel + 4 * bps, bps);
            StoreGroups(s, AboveSum(run, c, c, s), levels, levels + 4);
        }
        return done;
    }
    const int32_t whole = WholeGroupPixels(run, width, 1);
    int32_t c = 0;
    for (; c + 2 <= whole; c += 2) {
        const uint8_t* pixel = run.first + c * run.pixelBytes;
        uint8_t* levels = run.levels + static_cast<ptrdiff_t>(c) * run.planes;
        const __m256 s = PlaneValues(pixel, pixel + run.pixelBytes, bps);
        StoreGroups(s, AboveSum(run, c, c + 1, s), levels, levels + run.planes);
    }
    return c;
}

KESTRANE_AVX2 static inline __m256i Select16(__m256i levels, const LevelSampleTable& t) {
    __m256i out = _mm256_setzero_si256();
    for (int level = 1; level <= 4; level++) {
        const __m256i is = _mm256_cmpeq_epi16(levels,
                                              _mm256_set1_epi16(static_cast<int16_t>(level)));
        out = _mm256_or_si256(
            out, _mm256_and_si256(is, _mm256_set1_epi16(static_cast<int16_t>(t.word[level]))));
    }
    return out;
}

// Level 0 is sample 0 in every table the caller passes (it checks).
KESTRANE_AVX2 size_t LevelSamplesAvx2(const uint8_t* levels, size_t count,
                                      const LevelSampleTable& table, int bytesPerSample,
                                      uint8_t* out) {
    if (table.byte[0] != 0 || table.word[0] != 0) return 0;
    size_t k = 0;
    if (bytesPerSample == 2) {
        for (; k + 16 <= count; k += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(levels + k));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * k),
                                Select16(_mm256_cvtepu8_epi16(v), table));
        }
        return k;
    }
    // Levels lie below 16: each picks its byte of the table by a byte shuffle.
    const __m128i lookup = _mm_setr_epi8(
        static_cast<char>(table.byte[0]), static_cast<char>(table.byte[1]),
        static_cast<char>(table.byte[2]), static_cast<char>(table.byte[3]),
        static_cast<char>(table.byte[4]), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i lookups = _mm256_broadcastsi128_si256(lookup);
    for (; k + 32 <= count; k += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(levels + k));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k),
                            _mm256_shuffle_epi8(lookups, v));
    }
    return k;
}
#else
int32_t ThresholdRunAvx2(const ThresholdRun&, int32_t) { return 0; }
size_t LevelSamplesAvx2(const uint8_t*, size_t, const LevelSampleTable&, int, uint8_t*) {
    return 0;
}
#endif
