// Four map entries at a time: the lower row in four single-precision lanes, the upper
// row and the blend in two double lanes twice. Each lane does the scalar kernel's
// operations in its order, so every rounding is the same.
#include "engine/noise_row_kernel.h"

#if defined(__SSE2__)
#include <emmintrin.h>

// The upper terms of two cells, as gx(b01), ry1 * gy(b01), gx(b11), ry1 * gy(b11).
struct UpperPair {
    __m128d gx01, qy01, gx11, qy11;
};

static inline UpperPair LoadUpperPair(const NoiseRowCells& cells, int32_t c0, int32_t c1) {
    const __m128d a01 = _mm_loadu_pd(cells.upper[c0]);
    const __m128d b01 = _mm_loadu_pd(cells.upper[c1]);
    const __m128d a11 = _mm_loadu_pd(cells.upper[c0] + 2);
    const __m128d b11 = _mm_loadu_pd(cells.upper[c1] + 2);
    UpperPair u;
    u.gx01 = _mm_unpacklo_pd(a01, b01);
    u.qy01 = _mm_unpackhi_pd(a01, b01);
    u.gx11 = _mm_unpacklo_pd(a11, b11);
    u.qy11 = _mm_unpackhi_pd(a11, b11);
    return u;
}

// Upper row, then a + sy * (b - a), for two lanes.
static inline __m128d BlendTwo(const UpperPair& u, __m128d rx0, __m128d rx1, __m128d sx,
                               __m128d a, __m128d sy) {
    const __m128d upperU = _mm_add_pd(_mm_mul_pd(rx0, u.gx01), u.qy01);
    const __m128d upperV = _mm_add_pd(_mm_mul_pd(rx1, u.gx11), u.qy11);
    const __m128d b = _mm_add_pd(upperU, _mm_mul_pd(sx, _mm_sub_pd(upperV, upperU)));
    return _mm_add_pd(a, _mm_mul_pd(sy, _mm_sub_pd(b, a)));
}

static inline __m128d HighPair(__m128 v) { return _mm_cvtps_pd(_mm_movehl_ps(v, v)); }

void FillNoiseRowSse2(const NoiseRowCells& cells, const NoiseColumns& columns, int32_t first,
                      int32_t count, float* out, double* exact) {
    const __m128d sy = _mm_set1_pd(cells.sy);
    const __m128d half = _mm_set1_pd(0.5);
    int32_t k = 0;
    for (; k + 4 <= count; k += 4) {
        const int32_t q = first + k;
        const int32_t* cell = columns.cell + q;
        // One cell's four lower terms per load; transposed, one term per vector.
        __m128 gx00 = _mm_loadu_ps(cells.lower[cell[0]]);
        __m128 gx10 = _mm_loadu_ps(cells.lower[cell[1]]);
        __m128 py00 = _mm_loadu_ps(cells.lower[cell[2]]);
        __m128 py10 = _mm_loadu_ps(cells.lower[cell[3]]);
        _MM_TRANSPOSE4_PS(gx00, gx10, py00, py10);
        const __m128 rx0 = _mm_loadu_ps(columns.rx0 + q);
        const __m128 rx1 = _mm_loadu_ps(columns.rx1 + q);
        const __m128 sx = _mm_loadu_ps(columns.sx + q);
        const __m128 lowerU = _mm_add_ps(_mm_mul_ps(rx0, gx00), py00);
        const __m128 lowerV = _mm_add_ps(_mm_mul_ps(rx1, gx10), py10);
        const __m128 a = _mm_add_ps(lowerU, _mm_mul_ps(sx, _mm_sub_ps(lowerV, lowerU)));

        const __m128d low = BlendTwo(LoadUpperPair(cells, cell[0], cell[1]), _mm_cvtps_pd(rx0),
                                     _mm_cvtps_pd(rx1), _mm_cvtps_pd(sx), _mm_cvtps_pd(a), sy);
        const __m128d high = BlendTwo(LoadUpperPair(cells, cell[2], cell[3]), HighPair(rx0),
                                      HighPair(rx1), HighPair(sx), HighPair(a), sy);
        if (exact) {
            _mm_storeu_pd(exact + k, low);
            _mm_storeu_pd(exact + k + 2, high);
        } else {
            const __m128 lowEntries = _mm_cvtpd_ps(_mm_add_pd(low, half));
            const __m128 highEntries = _mm_cvtpd_ps(_mm_add_pd(high, half));
            _mm_storeu_ps(out + k, _mm_movelh_ps(lowEntries, highEntries));
        }
    }
    if (k < count)
        FillNoiseRowScalar(cells, columns, first + k, count - k, out ? out + k : nullptr,
                           exact ? exact + k : nullptr);
}
#else
void FillNoiseRowSse2(const NoiseRowCells& cells, const NoiseColumns& columns, int32_t first,
                      int32_t count, float* out, double* exact) {
    FillNoiseRowScalar(cells, columns, first, count, out, exact);
}
#endif
