// Four samples of a pixel in four single-precision lanes, compared with their
// thresholds and turned into levels in four integer lanes: a pixel with more than four
// planes takes two such groups. The 8-bit plane values come out of the scalar's own
// double product (v x kInverse255, rounded once to single precision), the 16-bit ones
// out of the exact v x 2^-15.
#include "engine/level_kernel.h"

#include <string.h>

#include "engine/sample_values.h"

#if defined(__SSE2__)
#include <emmintrin.h>

static inline __m128 PlaneValues8(const uint8_t* at) {
    int32_t bytes;
    memcpy(&bytes, at, sizeof bytes);
    const __m128i zero = _mm_setzero_si128();
    const __m128i words = _mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero);
    const __m128i ints = _mm_unpacklo_epi16(words, zero);
    const __m128d scale = _mm_set1_pd(kInverse255);
    const __m128d low = _mm_mul_pd(_mm_cvtepi32_pd(ints), scale);
    const __m128d high = _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(ints, 0xEE)), scale);
    return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
}

static inline __m128 PlaneValues16(const uint8_t* at) {
    const __m128i words = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
    const __m128i ints = _mm_unpacklo_epi16(words, _mm_setzero_si128());
    return _mm_mul_ps(_mm_cvtepi32_ps(ints), _mm_set1_ps(1.0f / 32768.0f));
}

static inline __m128 PlaneValues(const uint8_t* at, int bytesPerSample) {
    return bytesPerSample == 2 ? PlaneValues16(at) : PlaneValues8(at);
}

// Each "threshold above the sample" counts -1; an empty sample has level 0 and a full
// one level 4, as in the scalar loop.
static inline __m128i LevelsOf(__m128 s, __m128i aboveSum, __m128i full4) {
    const __m128i empty = _mm_castps_si128(_mm_cmple_ps(s, _mm_setzero_ps()));
    const __m128i full = _mm_castps_si128(_mm_cmpge_ps(s, _mm_set1_ps(1.0f)));
    const __m128i count = _mm_add_epi32(full4, _mm_andnot_si128(full, aboveSum));
    return _mm_andnot_si128(empty, count);
}

static inline __m128i Above(float threshold, __m128 s) {
    return _mm_castps_si128(_mm_cmpgt_ps(_mm_set1_ps(threshold), s));
}

static inline void StoreFourLevels(__m128i levels, uint8_t* at) {
    const __m128i words = _mm_packs_epi32(levels, levels);
    const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
    memcpy(at, &bytes, sizeof bytes);
}

int32_t ThresholdRunSse2(const ThresholdRun& run, int32_t width) {
    const int groups = run.planes > 4 ? 2 : 1;
    const int32_t done = WholeGroupPixels(run, width, groups);
    const __m128i four = _mm_set1_epi32(4);
    const ptrdiff_t groupBytes = 4 * run.bytesPerSample;
    for (int32_t c = 0; c < done; c++) {
        const uint8_t* pixel = run.first + c * run.pixelBytes;
        uint8_t* levels = run.levels + static_cast<ptrdiff_t>(c) * run.planes;
        for (int g = 0; g < groups; g++) {
            const __m128 s = PlaneValues(pixel + g * groupBytes, run.bytesPerSample);
            __m128i above;
            if (run.lower) {
                above = _mm_add_epi32(
                    _mm_add_epi32(Above(run.upper[2 * c], s), Above(run.upper[2 * c + 1], s)),
                    _mm_add_epi32(Above(run.lower[2 * c], s), Above(run.lower[2 * c + 1], s)));
            } else {
                // One comparison stands for all four quarters.
                above = _mm_slli_epi32(Above(run.upper[c], s), 2);
            }
            StoreFourLevels(LevelsOf(s, above, four), levels + 4 * g);
        }
    }
    return done;
}

// Levels 1 to 4 each pick their sample; level 0 is sample 0 in every table (the
// caller checks), left by the zeroed start.
static inline __m128i Select8(__m128i levels, const LevelSampleTable& t) {
    __m128i out = _mm_setzero_si128();
    for (int level = 1; level <= 4; level++) {
        const __m128i is = _mm_cmpeq_epi8(levels, _mm_set1_epi8(static_cast<char>(level)));
        out = _mm_or_si128(out,
                           _mm_and_si128(is, _mm_set1_epi8(static_cast<char>(t.byte[level]))));
    }
    return out;
}

static inline __m128i Select16(__m128i levels, const LevelSampleTable& t) {
    __m128i out = _mm_setzero_si128();
    for (int level = 1; level <= 4; level++) {
        const __m128i is = _mm_cmpeq_epi16(levels, _mm_set1_epi16(static_cast<int16_t>(level)));
        out = _mm_or_si128(
            out, _mm_and_si128(is, _mm_set1_epi16(static_cast<int16_t>(t.word[level]))));
    }
    return out;
}

size_t LevelSamplesSse2(const uint8_t* levels, size_t count, const LevelSampleTable& table,
                        int bytesPerSample, uint8_t* out) {
    if (table.byte[0] != 0 || table.word[0] != 0) return 0;
    size_t k = 0;
    for (; k + 16 <= count; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(levels + k));
        if (bytesPerSample == 2) {
            const __m128i zero = _mm_setzero_si128();
            __m128i* to = reinterpret_cast<__m128i*>(out + 2 * k);
            _mm_storeu_si128(to, Select16(_mm_unpacklo_epi8(v, zero), table));
            _mm_storeu_si128(to + 1, Select16(_mm_unpackhi_epi8(v, zero), table));
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), Select8(v, table));
        }
    }
    return k;
}
#else
int32_t ThresholdRunSse2(const ThresholdRun&, int32_t) { return 0; }
size_t LevelSamplesSse2(const uint8_t*, size_t, const LevelSampleTable&, int, uint8_t*) {
    return 0;
}
#endif
