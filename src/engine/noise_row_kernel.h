// The noise of a whole map row at once. What depends only on the column (cell,
// offsets, fade weight) is worked out once per pass; what depends only on the row and
// the cell (the permutation lookups and the products with ry0 and ry1) once per row.
// Every kernel then rounds exactly as Noise2D does: the map entry it stores is
// static_cast<float>(Noise2D(x, y) + 0.5), bit for bit.
#ifndef KESTRANE_NOISE_ROW_KERNEL_H
#define KESTRANE_NOISE_ROW_KERNEL_H

#include <stddef.h>
#include <stdint.h>

#include "engine/noise.h"

// The x axis of a map row: per column its cell and offsets (as LatticeOf gives them)
// and its fade weight sx, rounded to single precision.
struct NoiseColumns {
    int32_t count;
    int32_t* cell;  // b0 of each column
    float* rx0;
    float* rx1;
    float* sx;
    int32_t usedCellCount;  // the distinct cells, the only ones a row works out
    int32_t usedCells[kNoisePeriod];
    // Nearly every run of kNarrowRunColumns columns from column 0 on lies in at most
    // kNarrowRunCells cells, the first one's and those after it: the AVX-512 kernel's case.
    bool narrowCells;
};
enum : int32_t { kNarrowRunColumns = 16, kNarrowRunCells = 4 };

// Bytes of the block that SetUpNoiseColumns lays the arrays into.
size_t NoiseColumnsBytes(int32_t count);
void SetUpNoiseColumns(void* block, int32_t count, NoiseColumns* columns);
// Sets column q to the noise coordinate x; FinishNoiseColumns then lists the cells.
void SetNoiseColumn(NoiseColumns* columns, int32_t q, float x);
void FinishNoiseColumns(NoiseColumns* columns);

// One row's terms per cell b0 (i = perm[b0], j = perm[b0 + 1]): lower holds
// gx(b00), gx(b10) and the single-precision products ry0 * gy(b00), ry0 * gy(b10);
// upper holds gx(b01), ry1 * gy(b01), gx(b11), ry1 * gy(b11) in double.
struct NoiseRowCells {
    float lower[kNoisePeriod][4];
    double upper[kNoisePeriod][4];
    double sy;
};

// The tables must be built (EnsureNoiseTablesBuilt for the module's). Only the used
// cells are filled.
void PrepareNoiseRowCells(const NoiseTables& tables, const NoiseColumns& columns, float y,
                          NoiseRowCells* cells);

enum NoiseKernel {
    kNoiseKernelScalar = 0,
    kNoiseKernelSse2 = 1,
    kNoiseKernelAvx2 = 2,
    kNoiseKernelAvx512 = 3  // AVX2's where the columns are not narrowCells
};

// The best kernel this processor and its operating system can run.
NoiseKernel BestNoiseKernel(void);
bool NoiseKernelAvailable(NoiseKernel kernel);
// What a pass runs: the best kernel, within the ceiling.
NoiseKernel SelectedNoiseKernel(NoiseKernel ceiling);

// Map entries of columns first to first + count - 1 into out[0 .. count - 1].
void FillNoiseRow(NoiseKernel kernel, const NoiseRowCells& cells, const NoiseColumns& columns,
                  int32_t first, int32_t count, float* out);
// The same evaluation, the noise itself (before + 0.5) in double: for the proof
// that every kernel rounds as Noise2D does.
void NoiseRowExact(NoiseKernel kernel, const NoiseRowCells& cells, const NoiseColumns& columns,
                   int32_t first, int32_t count, double* out);

// The kernels themselves, one file each; first and count as above.
void FillNoiseRowScalar(const NoiseRowCells& cells, const NoiseColumns& columns, int32_t first,
                        int32_t count, float* out, double* exact);
void FillNoiseRowSse2(const NoiseRowCells& cells, const NoiseColumns& columns, int32_t first,
                      int32_t count, float* out, double* exact);
void FillNoiseRowAvx2(const NoiseRowCells& cells, const NoiseColumns& columns, int32_t first,
                      int32_t count, float* out, double* exact);
void FillNoiseRowAvx512(const NoiseRowCells& cells, const NoiseColumns& columns, int32_t first,
                        int32_t count, float* out, double* exact);

#endif
