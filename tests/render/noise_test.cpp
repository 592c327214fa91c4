// The generator, the noise tables and the noise evaluation, checked against an
// independent model that rounds to single precision explicitly (a double operation
// on floats rounded once to float is the correctly rounded float result).
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "engine/noise.h"
#include "engine/tone_random.h"

namespace {

float F(double v) { return static_cast<float>(v); }

// A second, deliberately plain copy of the C runtime's sequence.
std::vector<int32_t> CrtDraws(int count) {
    std::vector<int32_t> draws;
    uint64_t state = 1;
    for (int i = 0; i < count; i++) {
        state = (state * 214013 + 2531011) % 4294967296ull;
        draws.push_back(static_cast<int32_t>((state / 65536) % 32768));
    }
    return draws;
}

// Tables rebuilt from the sequence with the rounding points written out.
NoiseTables ModelTables() {
    const std::vector<int32_t> d = CrtDraws(767);
    NoiseTables t{};
    int n = 0;
    for (int i = 0; i < 256; i++) {
        t.perm[i] = i;
        const float x = F((d[n++] % 512 - 256) / 256.0);
        const float y = F((d[n++] % 512 - 256) / 256.0);
        const float s = F(sqrt(double(x) * x + double(y) * y));
        const float r = F(1.0 / s);
        t.grad2[i][0] = F(double(x) * r);
        t.grad2[i][1] = F(double(y) * r);
    }
    for (int i = 255; i >= 1; i--) std::swap(t.perm[i], t.perm[d[n++] % 256]);
    for (int k = 0; k < 258; k++) {
        t.perm[256 + k] = t.perm[k];
        t.grad2[256 + k][0] = t.grad2[k][0];
        t.grad2[256 + k][1] = t.grad2[k][1];
    }
    return t;
}

struct ModelAxis {
    int b0, b1;
    double r0;
};

ModelAxis ModelAxisOf(float c) {
    const double t = F(double(c) + 4096.0);
    const double b = trunc(t);  // toward zero, also for negative t
    const long long bi = static_cast<long long>(b);
    const int b0 = static_cast<int>(((bi % 256) + 256) % 256);
    return {b0, (b0 + 1) % 256, t - b};
}

double ModelNoise(const NoiseTables& t, float x, float y) {
    const ModelAxis ax = ModelAxisOf(x), ay = ModelAxisOf(y);
    const double rx0 = ax.r0, rx1 = F(rx0 - 1.0), ry0 = ay.r0, ry1 = ry0 - 1.0;
    const int i = t.perm[ax.b0], j = t.perm[ax.b1];
    const float* g00 = t.grad2[t.perm[i + ay.b0]];
    const float* g10 = t.grad2[t.perm[j + ay.b0]];
    const float* g01 = t.grad2[t.perm[i + ay.b1]];
    const float* g11 = t.grad2[t.perm[j + ay.b1]];
    const double sx = F(rx0 * rx0 * (3 - 2 * rx0));
    const double sy = ry0 * ry0 * (3 - 2 * ry0);
    const double u = F(F(rx0 * g00[0]) + F(ry0 * g00[1]));
    const double v = F(F(rx1 * g10[0]) + F(ry0 * g10[1]));
    const double a = F(u + F(sx * F(v - u)));
    const double u2 = rx0 * g01[0] + ry1 * g01[1];
    const double v2 = rx1 * g11[0] + ry1 * g11[1];
    const double b = u2 + sx * (v2 - u2);
    return a + sy * (b - a);
}

// Builds the tables if nobody has yet, so tests can run in any order.
void EnsureTables() { (void)Noise2D(0.0f, 0.0f); }

bool SameBits(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

TEST(ToneRandom, StartsLikeAnUnseededCrtAndCountsDraws) {
    const ToneRandomState saved = gToneRandom;
    gToneRandom = {1u, 0u};
    const std::vector<int32_t> expected = CrtDraws(1000);
    EXPECT_EQ(expected[0], 41);
    EXPECT_EQ(expected[1], 18467);
    EXPECT_EQ(expected[2], 6334);
    EXPECT_EQ(expected[3], 26500);
    for (int i = 0; i < 1000; i++) ASSERT_EQ(ToneRandom(), expected[i]) << "draw " << i;
    EXPECT_EQ(gToneRandom.draws, 1000u);
    gToneRandom = saved;
}

TEST(NoiseTables, FirstEvaluationBuildsOnceFrom767Draws) {
    const ToneRandomState saved = gToneRandom;
    gToneRandom = {1u, 0u};
    gNoiseInitPending = true;
    (void)Noise2D(0.3f, 0.7f);
    EXPECT_FALSE(gNoiseInitPending);
    EXPECT_EQ(gToneRandom.draws, 767u);
    (void)Noise2D(10.3f, 5.7f);
    EXPECT_EQ(gToneRandom.draws, 767u) << "later evaluations draw nothing";
    gToneRandom = saved;
}

TEST(NoiseTables, MatchModelBitForBit) {
    EnsureTables();
    const NoiseTables model = ModelTables();
    EXPECT_EQ(memcmp(model.perm, gNoiseTables.perm, sizeof model.perm), 0);
    EXPECT_EQ(memcmp(model.grad2, gNoiseTables.grad2, sizeof model.grad2), 0);
}

TEST(NoiseTables, PermutationUnitGradientsAndForwardCopies) {
    EnsureTables();
    const NoiseTables& t = gNoiseTables;
    std::vector<int32_t> sorted(t.perm, t.perm + 256);
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 256; i++) ASSERT_EQ(sorted[i], i);
    int zeroGradients = 0;
    for (int i = 0; i < 256; i++) {
        const double x = t.grad2[i][0], y = t.grad2[i][1];
        if (x == 0 && y == 0) zeroGradients++;
        EXPECT_NEAR(sqrt(x * x + y * y), 1.0, 2e-7) << "gradient " << i;
    }
    EXPECT_EQ(zeroGradients, 0);
    for (int k = 0; k < 258; k++) {
        EXPECT_EQ(t.perm[256 + k], t.perm[k]);
        EXPECT_EQ(t.grad2[256 + k][0], t.grad2[k][0]);
        EXPECT_EQ(t.grad2[256 + k][1], t.grad2[k][1]);
    }
    EXPECT_EQ(t.perm[512], t.perm[0]);
    EXPECT_EQ(t.perm[513], t.perm[1]);
}

TEST(Noise2D, MatchesModelBitForBitOverManyPoints) {
    EnsureTables();
    const float starts[] = {0.0f, -4100.0f, -5000.5f, 4090.0f, 12287.3f, -9000.0f, 300000.0f};
    for (float x0 : starts) {
        for (int i = 0; i < 400; i++) {
            const float x = x0 + F(i * 0.0371);
            const float y = F(-x0 * 0.5 + i * 0.113);
            const double got = Noise2D(x, y), want = ModelNoise(gNoiseTables, x, y);
            ASSERT_TRUE(SameBits(got, want)) << x << "," << y << ": " << got << " vs " << want;
        }
    }
}

TEST(Noise2D, LatticePointsGiveZero) {
    const float lattice[][2] = {{0, 0},         {1, 2},       {-3, 7},   {255, 256},
                                {-4096, -4097}, {-5000, 123}, {4095, -1}};
    for (const auto& p : lattice) EXPECT_EQ(Noise2D(p[0], p[1]), 0.0) << p[0] << "," << p[1];
}

TEST(Noise2D, BelowMinus4096CellsComeFromTruncationTowardZero) {
    EnsureTables();
    // t = -0.25 truncates to cell 0 with offset -0.25; rounding down would pick cell
    // 255 with offset 0.75, a different value.
    const float x = -4096.25f, y = 0.5f;
    const double got = Noise2D(x, y);
    EXPECT_TRUE(SameBits(got, ModelNoise(gNoiseTables, x, y)));
    // Rounding down would use cell 255 with offset 0.75, which t = 255.75 gives.
    const double floorModel = Noise2D(-4096.0f + 255.75f, y);
    EXPECT_NE(got, floorModel);
}

TEST(Noise2D, NoFractionLeftAt2To24) {
    const float atLimit = 16777216.0f - 4096.0f;
    const float points[] = {atLimit, atLimit + 1.0f, atLimit + 2.0f, 3.0e7f, 1.0e9f};
    for (float x : points)
        for (float y : points) EXPECT_EQ(Noise2D(x, y), 0.0) << x << "," << y;
}

TEST(Noise2D, ExtremeCoordinatesStayDefined) {
    EXPECT_EQ(Noise2D(3.0e38f, -3.0e38f), 0.0);
    EXPECT_EQ(Noise2D(INFINITY, -INFINITY), 0.0);
    EXPECT_TRUE(std::isnan(Noise2D(NAN, 0.5f)));
    EXPECT_TRUE(std::isfinite(Noise2D(2.2e9f, 0.25f)));
}

TEST(Noise2D, SamePointTwiceSameValueAndBounded) {
    for (int i = 0; i < 2000; i++) {
        const float x = F(i * 0.173), y = F(i * -0.291 + 11.0);
        const double first = Noise2D(x, y);
        EXPECT_TRUE(SameBits(first, Noise2D(x, y)));
        EXPECT_TRUE(SameBits(first, Noise2DInRow(NoiseRowOf(y), x)));
        EXPECT_LT(fabs(first), 1.0);
    }
}

}  // namespace
