// Every noise kernel against Noise2D itself, bit for bit, over a large deterministic
// set of points chosen for the edges of the evaluation: negative t, every band of the
// single-precision quantisation up to 2^24 and beyond, lattice points, both sides of
// cell boundaries and of the period's wrap, values without a fraction, infinities and
// NaN, and the coordinates a pass actually samples. Each row is run at every shift of
// its columns, so that every such value passes through every lane of every kernel.
// Built natively and into the Windows tests of both widths.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <random>
#include <vector>

#include "engine/noise_row_kernel.h"

namespace {

void AddBandValues(std::mt19937& random, int perBand, std::vector<float>* out) {
    // t = c + 4096 in [2^e, 2^(e+1)), on both sides of zero.
    for (int e = -2; e <= 26; e++) {
        std::uniform_real_distribution<double> band(ldexp(1.0, e), ldexp(1.0, e + 1));
        for (int n = 0; n < perBand; n++) {
            const double t = band(random);
            out->push_back(static_cast<float>(t - 4096.0));
            out->push_back(static_cast<float>(-t - 4096.0));
        }
    }
}

void AddEdgeValues(std::mt19937& random, std::vector<float>* out) {
    const float specials[] = {0.0f,
                              -0.0f,
                              1e-40f,
                              -1e-40f,
                              -4096.0f,
                              4096.0f,
                              16777216.0f - 4096.0f,
                              16777216.0f,
                              -16777216.0f - 4096.0f,
                              2147483648.0f,
                              -2147483648.0f,
                              2147483520.0f,
                              -2147483520.0f,
                              4294967296.0f,
                              1e30f,
                              -1e30f,
                              INFINITY,
                              -INFINITY,
                              NAN};
    for (float s : specials) out->push_back(s);
    std::uniform_int_distribution<int32_t> lattice(-20000, 20000);
    for (int n = 0; n < 400; n++) {
        const float k = static_cast<float>(lattice(random));
        out->push_back(k);  // a lattice point
        out->push_back(nextafterf(k, INFINITY));
        out->push_back(nextafterf(k, -INFINITY));
    }
    // The wrap of the period: cell 255 and cell 0 side by side.
    for (int m = -40; m <= 40; m++) {
        const float w = static_cast<float>(256 * m - 4096);
        out->push_back(w);
        out->push_back(nextafterf(w, INFINITY));
        out->push_back(nextafterf(w, -INFINITY));
    }
}

// Runs of columns as a pass lays them out: (q + xo) * step, rounded to single.
void AddPassValues(std::vector<float>* out) {
    const int coarseness[] = {-100, -97, -85, -60, 0, 100};
    const int scales[] = {1, 3, 10};
    for (int c : coarseness)
        for (int s : scales) {
            const double step = 10.0 / s * 0.5 / (c + 101);
            for (int q = 0; q < 40; q++)
                out->push_back(static_cast<float>((q + -1000.0 + 37 * c) * step));
        }
}

std::vector<float> PointCoordinates(uint32_t seed, int perBand) {
    std::mt19937 random(seed);
    std::vector<float> values;
    AddBandValues(random, perBand, &values);
    AddEdgeValues(random, &values);
    AddPassValues(&values);
    std::shuffle(values.begin(), values.end(), random);
    return values;
}

bool SameBits(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(float a, float b) { return memcmp(&a, &b, sizeof a) == 0; }

struct RowBuffers {
    std::vector<uint8_t> columnBlock;
    NoiseColumns columns;
    std::vector<NoiseRowCells> cells = std::vector<NoiseRowCells>(1);
};

void SetUpColumns(const std::vector<float>& xs, RowBuffers* b) {
    const int32_t count = static_cast<int32_t>(xs.size());
    b->columnBlock.assign(NoiseColumnsBytes(count), 0);
    SetUpNoiseColumns(b->columnBlock.data(), count, &b->columns);
    for (int32_t q = 0; q < count; q++) SetNoiseColumn(&b->columns, q, xs[q]);
    FinishNoiseColumns(&b->columns);
}

TEST(NoiseKernels, ThisMachineRunsAtLeastSse2) {
    EXPECT_TRUE(NoiseKernelAvailable(kNoiseKernelSse2));
    printf("best noise kernel here: %d (0 scalar, 1 SSE2, 2 AVX2)\n", BestNoiseKernel());
}

TEST(NoiseKernels, EveryKernelEqualsNoise2DBitForBitAtEveryLane) {
    (void)Noise2D(0.0f, 0.0f);  // the tables
    const std::vector<float> xs = PointCoordinates(20261222u, 120);
    const std::vector<float> ys = PointCoordinates(7u, 8);
    RowBuffers b;
    SetUpColumns(xs, &b);
    const int32_t count = b.columns.count;
    std::vector<double> expected(count), exact(count);
    std::vector<float> entries(count);
    long long points = 0;
    const NoiseKernel kernels[] = {kNoiseKernelScalar, kNoiseKernelSse2, kNoiseKernelAvx2};
    for (size_t r = 0; r < ys.size(); r++) {
        const float y = ys[r];
        for (int32_t q = 0; q < count; q++) expected[q] = Noise2D(xs[q], y);
        PrepareNoiseRowCells(gNoiseTables, b.columns, y, b.cells.data());
        // Shift and shorten the run so that each column meets each lane and each tail.
        const int32_t first = static_cast<int32_t>(r % 8);
        const int32_t run = count - first - static_cast<int32_t>(r % 11);
        for (NoiseKernel kernel : kernels) {
            if (!NoiseKernelAvailable(kernel)) continue;
            NoiseRowExact(kernel, b.cells[0], b.columns, first, run, exact.data());
            FillNoiseRow(kernel, b.cells[0], b.columns, first, run, entries.data());
            for (int32_t k = 0; k < run; k++) {
                const int32_t q = first + k;
                const float entry = static_cast<float>(expected[q] + 0.5);
                if (!SameBits(exact[k], expected[q]) || !SameBits(entries[k], entry)) {
                    ADD_FAILURE() << "kernel " << kernel << " at x " << xs[q] << " y " << y
                                  << ": " << exact[k] << " vs " << expected[q];
                    return;
                }
            }
            points += run;
        }
    }
    printf("%lld points compared over %zu rows of %d columns\n", points, ys.size(), count);
    EXPECT_GT(points, 5000000);
}

}  // namespace
