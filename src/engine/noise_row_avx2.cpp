// Eight map entries at a time: the lower row in eight single-precision lanes, the
// upper row and the blend in four double lanes twice. Only called where the processor
// and the operating system support AVX2 (BestNoiseKernel); the functions carry the
// target themselves, so the rest of the module keeps its baseline instructions. No
// fused multiply-add: the target is AVX2 alone, and contraction is off.
#include "engine/noise_row_kernel.h"

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>

#define KESTRANE_AVX2 __attribute__((target("avx2")))

struct UpperQuad {
    __m256d gx01, qy01, gx11, qy11;
};

// The upper terms of four cells, transposed to one term per vector.
KESTRANE_AVX2 static inline UpperQuad LoadUpperQuad(const NoiseRowCells& cells,
                                                    const int32_t* cell) {
    const __m256d r0 = _mm256_loadu_pd(cells.upper[cell[0]]);
    const __m256d r1 = _mm256_loadu_pd(cells.upper[cell[1]]);
    const __m256d r2 = _mm256_loadu_pd(cells.upper[cell[2]]);
    const __m256d r3 = _mm256_loadu_pd(cells.upper[cell[3]]);
    const __m256d t0 = _mm256_unpacklo_pd(r0, r1);  // r0[0] r1[0] r0[2] r1[2]
    const __m256d t1 = _mm256_unpackhi_pd(r0, r1);  // r0[1] r1[1] r0[3] r1[3]
    const __m256d t2 = _mm256_unpacklo_pd(r2, r3);
    const __m256d t3 = _mm256_unpackhi_pd(r2, r3);
    UpperQuad u;
    u.gx01 = _mm256_permute2f128_pd(t0, t2, 0x20);
    u.gx11 = _mm256_permute2f128_pd(t0, t2, 0x31);
    u.qy01 = _mm256_permute2f128_pd(t1, t3, 0x20);
    u.qy11 = _mm256_permute2f128_pd(t1, t3, 0x31);
    return u;
}

KESTRANE_AVX2 static inline __m256d BlendFour(const UpperQuad& u, __m128 rx0, __m128 rx1,
                                              __m128 sx, __m128 a, __m256d sy) {
    const __m256d rx0d = _mm256_cvtps_pd(rx0);
    const __m256d rx1d = _mm256_cvtps_pd(rx1);
    const __m256d sxd = _mm256_cvtps_pd(sx);
    const __m256d ad = _mm256_cvtps_pd(a);
    const __m256d upperU = _mm256_add_pd(_mm256_mul_pd(rx0d, u.gx01), u.qy01);
    const __m256d upperV = _mm256_add_pd(_mm256_mul_pd(rx1d, u.gx11), u.qy11);
    const __m256d b = _mm256_add_pd(upperU, _mm256_mul_pd(sxd, _mm256_sub_pd(upperV, upperU)));
    return _mm256_add_pd(ad, _mm256_mul_pd(sy, _mm256_sub_pd(b, ad)));
}

// Lanes k and k + 4 share a load of two cells' lower terms; a 4 x 4 transpose within
// each half then gives one term per vector.
KESTRANE_AVX2 static inline __m256 LowerPair(const NoiseRowCells& cells, int32_t c0,
                                             int32_t c4) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(cells.lower[c0])),
                                _mm_loadu_ps(cells.lower[c4]), 1);
}

KESTRANE_AVX2 void FillNoiseRowAvx2(const NoiseRowCells& cells, const NoiseColumns& columns,
                                    int32_t first, int32_t count, float* out, double* exact) {
    const __m256d sy = _mm256_set1_pd(cells.sy);
    const __m256d half = _mm256_set1_pd(0.5);
    int32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        const int32_t q = first + k;
        const int32_t* cell = columns.cell + q;
        const __m256 l0 = LowerPair(cells, cell[0], cell[4]);
        const __m256 l1 = LowerPair(cells, cell[1], cell[5]);
        const __m256 l2 = LowerPair(cells, cell[2], cell[6]);
        const __m256 l3 = LowerPair(cells, cell[3], cell[7]);
        const __m256 t0 = _mm256_unpacklo_ps(l0, l1);  // l0[0] l1[0] l0[1] l1[1]
        const __m256 t1 = _mm256_unpackhi_ps(l0, l1);  // l0[2] l1[2] l0[3] l1[3]
        const __m256 t2 = _mm256_unpacklo_ps(l2, l3);
        const __m256 t3 = _mm256_unpackhi_ps(l2, l3);
        const __m256 gx00 = _mm256_shuffle_ps(t0, t2, 0x44);
        const __m256 gx10 = _mm256_shuffle_ps(t0, t2, 0xEE);
        const __m256 py00 = _mm256_shuffle_ps(t1, t3, 0x44);
        const __m256 py10 = _mm256_shuffle_ps(t1, t3, 0xEE);
        const __m256 rx0 = _mm256_loadu_ps(columns.rx0 + q);
        const __m256 rx1 = _mm256_loadu_ps(columns.rx1 + q);
        const __m256 sx = _mm256_loadu_ps(columns.sx + q);
        const __m256 lowerU = _mm256_add_ps(_mm256_mul_ps(rx0, gx00), py00);
        const __m256 lowerV = _mm256_add_ps(_mm256_mul_ps(rx1, gx10), py10);
        const __m256 a = _mm256_add_ps(lowerU, _mm256_mul_ps(sx, _mm256_sub_ps(lowerV, lowerU)));

        const __m256d low = BlendFour(LoadUpperQuad(cells, cell), _mm256_castps256_ps128(rx0),
                                      _mm256_castps256_ps128(rx1), _mm256_castps256_ps128(sx),
                                      _mm256_castps256_ps128(a), sy);
        const __m256d high = BlendFour(
            LoadUpperQuad(cells, cell + 4), _mm256_extractf128_ps(rx0, 1),
            _mm256_extractf128_ps(rx1, 1), _mm256_extractf128_ps(sx, 1),
            _mm256_extractf128_ps(a, 1), sy);
        if (exact) {
            _mm256_storeu_pd(exact + k, low);
            _mm256_storeu_pd(exact + k + 4, high);
        } else {
            _mm_storeu_ps(out + k, _mm256_cvtpd_ps(_mm256_add_pd(low, half)));
            _mm_storeu_ps(out + k + 4, _mm256_cvtpd_ps(_mm256_add_pd(high, half)));
        }
    }
    // No AVX state left dirty for the SSE code that follows.
    _mm256_zeroupper();
    if (k < count)
        FillNoiseRowSse2(cells, columns, first + k, count - k, out ? out + k : nullptr,
                         exact ? exact + k : nullptr);
}
#else
void FillNoiseRowAvx2(const NoiseRowCells& cells, const NoiseColumns& columns, int32_t first,
                      int32_t count, float* out, double* exact) {
    FillNoiseRowScalar(cells, columns, first, count, out, exact);
}
#endif
