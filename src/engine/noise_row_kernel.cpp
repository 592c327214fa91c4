/*
 * Splits the noise of a map row into column terms, row terms and a fill that combines them.
 * Columns are laid out by SetUpNoiseColumns, set one by one, then closed by FinishNoiseColumns,
 * whose cell list PrepareNoiseRowCells walks for each row. The fill functions only read the two
 * structures, so one set of columns serves many rows. RunKernel passes both public fills to the
 * chosen kernel.
 */
#include "engine/noise_row_kernel.h"

#include "engine/cpu_features.h"

// Four arrays of count entries each, one block.
size_t NoiseColumnsBytes(int32_t count) {
    return static_cast<size_t>(count) * (sizeof(int32_t) + 3 * sizeof(float));
}

// The columns point into the caller's block and do not own it; it needs NoiseColumnsBytes(count)
// bytes and int32_t alignment. A different count moves the float arrays, so every column must be
// set again afterwards.
void SetUpNoiseColumns(void* block, int32_t count, NoiseColumns* columns) {
    columns->count = count;
    columns->cell = static_cast<int32_t*>(block);
    columns->rx0 = reinterpret_cast<float*>(columns->cell + count);
    columns->rx1 = columns->rx0 + count;
    columns->sx = columns->rx1 + count;
    columns->usedCellCount = 0;
    columns->narrowCells = false;
}

void SetNoiseColumn(NoiseColumns* columns, int32_t q, float x) {
    const LatticeAxis ax = LatticeOf(x);
    const float rx0 = ax.r0;
    const double rx0d = rx0;
    columns->cell[q] = ax.b0;
    columns->rx0[q] = rx0;
    columns->rx1[q] = rx0 - 1.0f;
    // The fade polynomial is worked out in double and rounded to float once: an offset of 0.25
    // gives 0.0625 * 2.5 = 0.15625.
    columns->sx[q] = static_cast<float>(rx0d * rx0d * (3.0 - 2.0 * rx0d));
}

// Whether the run of columns from q lies in the cell of q and those after it, none past
// the period's last (the AVX-512 kernel's test, lane by lane).
static bool RunInFewCells(const NoiseColumns& columns, int32_t q) {
    const int32_t first = columns.cell[q];
    if (first > kNoisePeriod - kNarrowRunCells) return false;
    for (int32_t k = 1; k < kNarrowRunColumns; k++) {
        // A wrap back to cell 0 makes the offset negative; the AVX-512 kernel rejects the same
        // lanes through its unsigned compare.
        const int32_t offset = columns.cell[q + k] - first;
        if (offset < 0 || offset >= kNarrowRunCells) return false;
    }
    return true;
}

// At most one run in eight left to the AVX2 kernel (in a pass's columns: the runs at
// the period's wrap and before it).
static bool NarrowCells(const NoiseColumns& columns) {
    int32_t runs = 0, fitting = 0;
    for (int32_t q = 0; q + kNarrowRunColumns <= columns.count; q += kNarrowRunColumns, runs++)
        fitting += RunInFewCells(columns, q) ? 1 : 0;
    // Eight runs pass with seven fitting (56 >= 56), but seven runs with six fitting fail (48 <
    // 49). Without the test on runs, fewer than sixteen columns would pass as 0 >= 0.
    return runs > 0 && 8 * fitting >= 7 * runs;
}

void FinishNoiseColumns(NoiseColumns* columns) {
    bool used[kNoisePeriod] = {};
    // The cell indexes the array directly, so every column must already hold a value from 0 to
    // kNoisePeriod - 1.
    for (int32_t q = 0; q < columns->count; q++) used[columns->cell[q]] = true;
    columns->usedCellCount = 0;
    for (int32_t c = 0; c < kNoisePeriod; c++)
        if (used[c]) columns->usedCells[columns->usedCellCount++] = c;
    columns->narrowCells = NarrowCells(*columns);
}

void PrepareNoiseRowCells(const NoiseTables& t, const NoiseColumns& columns, float y,
                          NoiseRowCells* cells) {
    const NoiseRow row = NoiseRowOf(y);
    cells->sy = row.sy;
    for (int32_t n = 0; n < columns.usedCellCount; n++) {
        const int32_t c = columns.usedCells[n];
        const int32_t i = t.perm[c];
        // The mask wraps the right-hand neighbour, so the period's last cell is joined to cell 0.
        const int32_t j = t.perm[(c + 1) & kNoisePeriodMask];
        const float* g00 = t.grad2[t.perm[i + row.b0]];
        const float* g10 = t.grad2[t.perm[j + row.b0]];
        const float* g01 = t.grad2[t.perm[i + row.b1]];
        const float* g11 = t.grad2[t.perm[j + row.b1]];
        float* lower = cells->lower[c];
        lower[0] = g00[0];
        lower[1] = g10[0];
        lower[2] = row.ry0 * g00[1];
        lower[3] = row.ry0 * g10[1];
        double* upper = cells->upper[c];
        upper[0] = g01[0];
        upper[1] = row.ry1 * g01[1];
        upper[2] = g11[0];
        upper[3] = row.ry1 * g11[1];
    }
}

// Noise2DInRow with the row's and the column's terms looked up: the same operations
// on the same operands in the same order.
void FillNoiseRowScalar(const NoiseRowCells& cells, const NoiseColumns& columns, int32_t first,
                        int32_t count, float* out, double* exact) {
    for (int32_t k = 0; k < count; k++) {
        const int32_t q = first + k;
        const float* lower = cells.lower[columns.cell[q]];
        const double* upper = cells.upper[columns.cell[q]];
        const float rx0 = columns.rx0[q];
        const float rx1 = columns.rx1[q];
        const float sx = columns.sx[q];
        const float lowerU = rx0 * lower[0] + lower[2];
        const float lowerV = rx1 * lower[1] + lower[3];
        const float a = lowerU + sx * (lowerV - lowerU);
        const double upperU = static_cast<double>(rx0) * upper[0] + upper[1];
        const double upperV = static_cast<double>(rx1) * upper[2] + upper[3];
        const double b = upperU + static_cast<double>(sx) * (upperV - upperU);
        // The lower row stays in single precision up to here and only the blend widens it: a =
        // 0.25, b = 0.75 and sy = 0.5 give 0.5.
        const double noise = a + cells.sy * (b - static_cast<double>(a));
        if (exact) {
            exact[k] = noise;
        } else {
            // The half is added in double, before the only narrowing; narrowing first would round
            // twice and could change the last bit.
            out[k] = static_cast<float>(noise + 0.5);
        }
    }
}

static int gBestNoiseKernel = -1;  // not yet asked

NoiseKernel BestNoiseKernel(void) {
    if (gBestNoiseKernel < 0) {
        const CpuFeatures cpu = DetectCpuFeatures();
        gBestNoiseKernel = cpu.avx512 ? kNoiseKernelAvx512
                           : cpu.avx2 ? kNoiseKernelAvx2
                           : cpu.sse2 ? kNoiseKernelSse2
                                      : kNoiseKernelScalar;
    }
    return static_cast<NoiseKernel>(gBestNoiseKernel);
}

// Relies on the enum ascending with capability: a best of 2 admits kernels 0, 1 and 2.
bool NoiseKernelAvailable(NoiseKernel kernel) { return kernel <= BestNoiseKernel(); }

NoiseKernel SelectedNoiseKernel(NoiseKernel ceiling) {
    const NoiseKernel best = BestNoiseKernel();
    return ceiling < best ? ceiling : best;
}

// Callers pass either out or exact and null for the other; the kernels choose the form of the
// result by testing exact.
static void RunKernel(NoiseKernel kernel, const NoiseRowCells& cells,
                      const NoiseColumns& columns, int32_t first, int32_t count, float* out,
                      double* exact) {
    switch (kernel) {
    case kNoiseKernelAvx512:
        // Decided once for all the columns; single blocks that do not fit are still handed on
        // inside the AVX-512 kernel.
        if (columns.narrowCells) {
            FillNoiseRowAvx512(cells, columns, first, count, out, exact);
        } else {
            FillNoiseRowAvx2(cells, columns, first, count, out, exact);
        }
        return;
    case kNoiseKernelAvx2:
        FillNoiseRowAvx2(cells, columns, first, count, out, exact);
        return;
    case kNoiseKernelSse2:
        FillNoiseRowSse2(cells, columns, first, count, out, exact);
        return;
    case kNoiseKernelScalar:
        break;
    }
    FillNoiseRowScalar(cells, columns, first, count, out, exact);
}

void FillNoiseRow(NoiseKernel kernel, const NoiseRowCells& cells, const NoiseColumns& columns,
                  int32_t first, int32_t count, float* out) {
    RunKernel(kernel, cells, columns, first, count, out, nullptr);
}

void NoiseRowExact(NoiseKernel kernel, const NoiseRowCells& cells, const NoiseColumns& columns,
                   int32_t first, int32_t count, double* out) {
    RunKernel(kernel, cells, columns, first, count, nullptr, out);
}
