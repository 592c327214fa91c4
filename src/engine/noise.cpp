#include "engine/noise.h"

#include <math.h>

#include "engine/tone_random.h"

NoiseTables gNoiseTables;
bool gNoiseInitPending = true;

// One gradient component: -1, -255/256, ..., 255/256. The product with 1/256 is exact.
static float GradientComponent(void) {
    const int32_t drawn = ToneRandom() % (kNoisePeriod + kNoisePeriod) - kNoisePeriod;
    return static_cast<float>(drawn) * 0.00390625f;
}

// Scales the vector by the single-precision reciprocal of its length. The length is
// taken in double and rounded; multiplying by the reciprocal (rather than dividing by
// the length) is what fixes the last bit of each component. A zero vector would turn
// into NaN here; the module's generator, started from 1, never draws one.
static void NormaliseGradient(float* g) {
    const double x = g[0];
    const double y = g[1];
    const float length = static_cast<float>(sqrt(x * x + y * y));
    const float reciprocal = 1.0f / length;
    g[0] = g[0] * reciprocal;
    g[1] = g[1] * reciprocal;
}

void InitNoiseTables(void) {
    NoiseTables& t = gNoiseTables;
    for (int32_t i = 0; i < kNoisePeriod; i++) {
        t.perm[i] = i;
        t.grad2[i][0] = GradientComponent();
        t.grad2[i][1] = GradientComponent();
        NormaliseGradient(t.grad2[i]);
    }
    // The partner is drawn from the whole range, not from 0..i.
    for (int32_t i = kNoisePeriod - 1; i > 0; i--) {
        const int32_t j = ToneRandom() % kNoisePeriod;
        const int32_t kept = t.perm[i];
        t.perm[i] = t.perm[j];
        t.perm[j] = kept;
    }
    // Forward copies: 512 and 513 pick up what 256 and 257 received just before.
    for (int32_t k = 0; k < kNoisePeriod + 2; k++) t.perm[kNoisePeriod + k] = t.perm[k];
    for (int32_t k = 0; k < kNoisePeriod + 2; k++) {
        t.grad2[kNoisePeriod + k][0] = t.grad2[k][0];
        t.grad2[kNoisePeriod + k][1] = t.grad2[k][1];
    }
}

// Beyond +-2^31 a float holds no fraction and is a multiple of 256, so the cell is 0
// with offset 0; a NaN gets cell 0 and stays NaN. This keeps the conversion to an
// integer defined for every input.
LatticeAxis LatticeOf(float c) {
    const float t = c + static_cast<float>(kNoiseLatticeOffset);
    LatticeAxis axis;
    int32_t b = 0;
    if (t > -2147483648.0f && t < 2147483648.0f) {
        b = static_cast<int32_t>(t);
        axis.r0 = t - static_cast<float>(b);
    } else {
        axis.r0 = (t != t) ? t : 0.0f;
    }
    axis.b0 = b & kNoisePeriodMask;
    axis.b1 = (axis.b0 + 1) & kNoisePeriodMask;
    return axis;
}

void EnsureNoiseTablesBuilt(void) {
    if (gNoiseInitPending) {
        gNoiseInitPending = false;
        InitNoiseTables();
    }
}

NoiseRow NoiseRowOf(float y) {
    const LatticeAxis ay = LatticeOf(y);
    NoiseRow row;
    row.b0 = ay.b0;
    row.b1 = ay.b1;
    row.ry0 = ay.r0;
    const double ry0d = ay.r0;
    row.ry1 = ry0d - 1.0;
    row.sy = ry0d * ry0d * (3.0 - 2.0 * ry0d);
    return row;
}

double Noise2DInRow(const NoiseRow& row, float x) {
    const NoiseTables& t = gNoiseTables;
    const LatticeAxis ax = LatticeOf(x);
    const float rx0 = ax.r0;
    const float rx1 = rx0 - 1.0f;
    const float ry0 = row.ry0;
    const double ry1 = row.ry1;

    const int32_t i = t.perm[ax.b0];
    const int32_t j = t.perm[ax.b1];
    const float* g00 = t.grad2[t.perm[i + row.b0]];
    const float* g10 = t.grad2[t.perm[j + row.b0]];
    const float* g01 = t.grad2[t.perm[i + row.b1]];
    const float* g11 = t.grad2[t.perm[j + row.b1]];

    const double rx0d = rx0;
    const float sx = static_cast<float>(rx0d * rx0d * (3.0 - 2.0 * rx0d));

    // Lower row entirely in single precision, every product and sum rounded.
    const float lowerU = rx0 * g00[0] + ry0 * g00[1];
    const float lowerV = rx1 * g10[0] + ry0 * g10[1];
    const float a = lowerU + sx * (lowerV - lowerU);

    // Upper row and the final blend in double precision.
    const double upperU = rx0d * g01[0] + ry1 * g01[1];
    const double upperV = static_cast<double>(rx1) * g11[0] + ry1 * g11[1];
    const double b = upperU + static_cast<double>(sx) * (upperV - upperU);

    return a + row.sy * (b - static_cast<double>(a));
}

double Noise2D(float x, float y) {
    EnsureNoiseTablesBuilt();
    return Noise2DInRow(NoiseRowOf(y), x);
}
