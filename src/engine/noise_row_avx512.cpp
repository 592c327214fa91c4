// Sixteen map entries at a time, for rows whose cells change slowly along the row
// (NoiseColumns::narrowCells): when sixteen columns lie in at most four cells from
// the first one's on, the cells' terms are loaded once as whole vectors and moved to
// the lanes by permutes, where gathering them per lane would be slower than the AVX2
// kernel on the processors measured. A block of sixteen that does not fit (a wider
// run, the period's wrap, the last three cells) goes through the AVX2 kernel. The
// same operations per lane as Noise2D, in its order; only called where the processor
// and the operating system support AVX-512F (BestNoiseKernel).
#include "engine/noise_row_kernel.h"

#if defined(__i386__) || defined(__x86_64__)
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 headers hand an undefined vector to the builtins behind these
// intrinsics, which its own flow analysis then reports as used uninitialised.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#define KESTRANE_AVX512 __attribute__((target("avx512f")))

static_assert(kNarrowRunColumns == 16 && kNarrowRunCells == 4,
              "sixteen lanes; the cells' terms in one float and two double vectors");

// The upper terms of eight entries, columns q to q + 7, from the four cells' terms in two
// vectors, the entries' cells given as 4 x (cell - first cell). The columns' values are
// read again rather than kept: a 32-bit process has eight vector registers.
KESTRANE_AVX512 static inline __m512d BlendEight(__m512d cells01, __m512d cells23, __m256i term0,
                                                 const NoiseColumns& columns, int32_t q,
                                                 __m256 a, __m512d sy) {
    const __m512i t = _mm512_cvtepi32_epi64(term0);
    const __m512i one = _mm512_set1_epi64(1);
    const __m512d gx01 = _mm512_permutex2var_pd(cells01, t, cells23);
    const __m512d qy01 = _mm512_permutex2var_pd(cells01, _mm512_add_epi64(t, one), cells23);
    const __m512d gx11 = _mm512_permutex2var_pd(
        cells01, _mm512_add_epi64(t, _mm512_set1_epi64(2)), cells23);
    const __m512d qy11 = _mm512_permutex2var_pd(
        cells01, _mm512_add_epi64(t, _mm512_set1_epi64(3)), cells23);
    const __m512d rx0d = _mm512_cvtps_pd(_mm256_loadu_ps(columns.rx0 + q));
    const __m512d rx1d = _mm512_cvtps_pd(_mm256_loadu_ps(columns.rx1 + q));
    const __m512d sxd = _mm512_cvtps_pd(_mm256_loadu_ps(columns.sx + q));
    const __m512d ad = _mm512_cvtps_pd(a);
    const __m512d upperU = _mm512_add_pd(_mm512_mul_pd(rx0d, gx01), qy01);
    const __m512d upperV = _mm512_add_pd(_mm512_mul_pd(rx1d, gx11), qy11);
    const __m512d b = _mm512_add_pd(upperU, _mm512_mul_pd(sxd, _mm512_sub_pd(upperV, upperU)));
    return _mm512_add_pd(ad, _mm512_mul_pd(sy, _mm512_sub_pd(b, ad)));
}

KESTRANE_AVX512 static inline __m256 HighHalf(__m512 v) {
    return _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(v), 1));
}

KESTRANE_AVX512 void FillNoiseRowAvx512(const NoiseRowCells& cells, const NoiseColumns& columns,
                                        int32_t first, int32_t count, float* out,
                                        double* exact) {
    const __m512d sy = _mm512_set1_pd(cells.sy);
    const __m512d half = _mm512_set1_pd(0.5);
    int32_t k = 0;
    for (; k + 16 <= count; k += 16) {
        const int32_t q = first + k;
        // Every lane's cell from the first one's to the three after it, none past the
        // period's last: else this block's terms are not in the four cells loaded.
        const int32_t c0 = columns.cell[q];
        const __m512i offsets = _mm512_sub_epi32(_mm512_loadu_si512(columns.cell + q),
                                                 _mm512_set1_epi32(c0));
        if (_mm512_cmpgt_epu32_mask(offsets, _mm512_set1_epi32(kNarrowRunCells - 1)) != 0 ||
            c0 > kNoisePeriod - kNarrowRunCells) {
            FillNoiseRowAvx2(cells, columns, q, 16, out ? out + k : nullptr,
                             exact ? exact + k : nullptr);
            continue;
        }
        const __m512i term0 = _mm512_slli_epi32(offsets, 2);
        const __m512 lowers = _mm512_loadu_ps(cells.lower[c0]);
        const __m512 gx00 = _mm512_permutexvar_ps(term0, lowers);
        const __m512 gx10 = _mm512_permutexvar_ps(_mm512_add_epi32(term0, _mm512_set1_epi32(1)),
                                                  lowers);
        const __m512 py00 = _mm512_permutexvar_ps(_mm512_add_epi32(term0, _mm512_set1_epi32(2)),
                                                  lowers);
        const __m512 py10 = _mm512_permutexvar_ps(_mm512_add_epi32(term0, _mm512_set1_epi32(3)),
                                                  lowers);
        const __m512 rx0 = _mm512_loadu_ps(columns.rx0 + q);
        const __m512 rx1 = _mm512_loadu_ps(columns.rx1 + q);
        const __m512 sx = _mm512_loadu_ps(columns.sx + q);
        const __m512 lowerU = _mm512_add_ps(_mm512_mul_ps(rx0, gx00), py00);
        const __m512 lowerV = _mm512_add_ps(_mm512_mul_ps(rx1, gx10), py10);
        const __m512 a = _mm512_add_ps(lowerU, _mm512_mul_ps(sx, _mm512_sub_ps(lowerV, lowerU)));

        const __m512d cells01 = _mm512_loadu_pd(cells.upper[c0]);
        const __m512d cells23 = _mm512_loadu_pd(cells.upper[c0 + 2]);
        const __m512d low = BlendEight(cells01, cells23, _mm512_castsi512_si256(term0), columns,
                                       q, _mm512_castps512_ps256(a), sy);
        const __m512d high = BlendEight(cells01, cells23, _mm512_extracti64x4_epi64(term0, 1),
                                        columns, q + 8, HighHalf(a), sy);
        if (exact) {
            _mm512_storeu_pd(exact + k, low);
            _mm512_storeu_pd(exact + k + 8, high);
        } else {
            _mm256_storeu_ps(out + k, _mm512_cvtpd_ps(_mm512_add_pd(low, half)));
            _mm256_storeu_ps(out + k + 8, _mm512_cvtpd_ps(_mm512_add_pd(high, half)));
        }
    }
    // No upper register state left dirty for the SSE code that follows.
    _mm256_zeroupper();
    if (k < count)
        FillNoiseRowAvx2(cells, columns, first + k, count - k, out ? out + k : nullptr,
                         exact ? exact + k : nullptr);
}
#else
void FillNoiseRowAvx512(const NoiseRowCells& cells, const NoiseColumns& columns, int32_t first,
                        int32_t count, float* out, double* exact) {
    FillNoiseRowScalar(cells, columns, first, count, out, exact);
}
#endif
