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

#include <algorithm>
#include <random>
#include <string>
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
    printf("best noise kernel here: %d (0 scalar, 1 SSE2, 2 AVX2, 3 AVX-512)\n",
           BestNoiseKernel());
}

const NoiseKernel kEveryKernel[] = {kNoiseKernelScalar, kNoiseKernelSse2, kNoiseKernelAvx2,
                                    kNoiseKernelAvx512};

// Every available kernel over the columns in every row ys gives, each row run from a
// shifted first column to a shortened end so that each column meets each lane and
// each tail; the points compared, or -1 after the first difference.
long long CompareEveryKernel(const std::vector<float>& xs, const std::vector<float>& ys,
                             RowBuffers* b) {
    const int32_t count = b->columns.count;
    std::vector<double> expected(count), exact(count);
    std::vector<float> entries(count);
    long long points = 0;
    for (size_t r = 0; r < ys.size(); r++) {
        const float y = ys[r];
        for (int32_t q = 0; q < count; q++) expected[q] = Noise2D(xs[q], y);
        PrepareNoiseRowCells(gNoiseTables, b->columns, y, b->cells.data());
        const int32_t first = static_cast<int32_t>(r % 16);
        const int32_t run = count - first - static_cast<int32_t>(r % 17);
        for (NoiseKernel kernel : kEveryKernel) {
            if (!NoiseKernelAvailable(kernel)) continue;
            NoiseRowExact(kernel, b->cells[0], b->columns, first, run, exact.data());
            FillNoiseRow(kernel, b->cells[0], b->columns, first, run, entries.data());
            for (int32_t k = 0; k < run; k++) {
                const int32_t q = first + k;
                const float entry = static_cast<float>(expected[q] + 0.5);
                if (!SameBits(exact[k], expected[q]) || !SameBits(entries[k], entry)) {
                    ADD_FAILURE() << "kernel " << kernel << " at x " << xs[q] << " y " << y
                                  << ": " << exact[k] << " vs " << expected[q];
                    return -1;
                }
            }
            points += run;
        }
    }
    return points;
}

TEST(NoiseKernels, EveryKernelEqualsNoise2DBitForBitAtEveryLane) {
    (void)Noise2D(0.0f, 0.0f);  // the tables
    const std::vector<float> xs = PointCoordinates(20261222u, 120);
    const std::vector<float> ys = PointCoordinates(7u, 8);
    RowBuffers b;
    SetUpColumns(xs, &b);
    const long long points = CompareEveryKernel(xs, ys, &b);
    printf("%lld points compared over %zu rows of %d columns\n", points, ys.size(),
           b.columns.count);
    EXPECT_GT(points, 5000000);
}

// Rows as a pass lays them out where cells change slowly, the case of the AVX-512
// kernel: runs across the period's wrap, lattice points and the values beside them,
// and a few runs of sixteen that only look narrow (first and last column in one cell,
// the others anywhere), which must go the AVX2 kernel's way.
std::vector<float> NarrowRow(double step, double start) {
    std::vector<float> xs;
    for (int q = 0; q < 4000; q++) xs.push_back(static_cast<float>(start + q * step));
    // Where a lattice point lies between two columns: the point itself and the value
    // just below it, the row still ascending.
    for (size_t q = 0; q + 2 < xs.size(); q++) {
        const float lattice = floorf(xs[q + 1]);
        if (floorf(xs[q]) == lattice) continue;
        xs[q] = nextafterf(lattice, -INFINITY);
        xs[q + 1] = lattice;
        q++;
    }
    for (size_t q = 16 * 7; q + 16 <= xs.size(); q += 16 * 40)
        for (int k = 1; k < 15; k++) xs[q + k] = xs[q] + 256.0f * k + (k % 2 ? 5.5f : 0.0f);
    return xs;
}

TEST(NoiseKernels, NarrowRowsEqualNoise2DInTheirOwnKernel) {
    (void)Noise2D(0.0f, 0.0f);
    std::vector<float> ys = PointCoordinates(11u, 1);
    ys.resize(48);  // every shift of the first column three times
    long long points = 0;
    // Steps of coarse settings and of fine ones, with and without antialiasing, from
    // just before a wrap of the period and from far out.
    for (double step : {10.0 / 1 * 0.5 / 41, 10.0 / 3 / 141, 0.18, 0.06125, 1.0 / 1024})
        for (double start : {-4096.0 + 256 * 3 - 7.3, 1.0e5 + 0.37, -2.5e6}) {
            SCOPED_TRACE("step " + std::to_string(step) + " from " + std::to_string(start));
            const std::vector<float> xs = NarrowRow(step, start);
            RowBuffers b;
            SetUpColumns(xs, &b);
            ASSERT_TRUE(b.columns.narrowCells);
            const long long compared = CompareEveryKernel(xs, ys, &b);
            ASSERT_GE(compared, 0);
            points += compared;
        }
    EXPECT_GT(points, 1000000);
}

TEST(NoiseKernels, OnlyRowsWhoseCellsChangeSlowlyAreNarrow) {
    RowBuffers b;
    std::vector<float> xs;
    for (int q = 0; q < 1000; q++) xs.push_back(static_cast<float>(q * 0.3));
    SetUpColumns(xs, &b);
    EXPECT_FALSE(b.columns.narrowCells);  // sixteen columns span five cells
    xs.clear();
    for (int q = 0; q < 1000; q++) xs.push_back(static_cast<float>(q * 0.18));
    SetUpColumns(xs, &b);
    EXPECT_TRUE(b.columns.narrowCells);
    xs.resize(15);  // no run of sixteen
    SetUpColumns(xs, &b);
    EXPECT_FALSE(b.columns.narrowCells);
}

}  // namespace
