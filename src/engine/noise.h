// Two-dimensional gradient noise (Perlin's classic reference form: 256-entry
// permutation, lattice offset 4096, cubic fade), the threshold field of the halftone.
#ifndef KESTRANE_NOISE_H
#define KESTRANE_NOISE_H

#include <stdint.h>

enum : int32_t {
    kNoisePeriod = 0x100,          // cells before the field repeats; permutation entries
    kNoisePeriodMask = 0xff,       // a cell number modulo the period
    kNoiseLatticeOffset = 0x1000,  // added to a coordinate before its cell is taken
    kNoiseTableSize = kNoisePeriod + kNoisePeriod + 2,
};

struct NoiseTables {
    int32_t perm[kNoiseTableSize];    // 0-255 a permutation, then copies of 0-257
    float grad2[kNoiseTableSize][2];  // 0-255 unit gradients (x, y), then copies
};

// Module-wide, zero at load, built on the first evaluation and then only read.
extern NoiseTables gNoiseTables;
// True at load; cleared just before the tables are built, never set again.
extern bool gNoiseInitPending;

// Builds the tables from the module's generator: 512 draws for the gradients, then
// 255 for the shuffle.
void InitNoiseTables(void);

// Noise at (x, y); builds the tables first if they are still pending.
double Noise2D(float x, float y);

// What a row of constant y contributes, worked out once for the row. The tables must
// already be built (EnsureNoiseTablesBuilt). Noise2DInRow(NoiseRowOf(y), x) has exactly
// the bits of Noise2D(x, y); Noise2D itself is computed that way.
struct NoiseRow {
    int32_t b0;
    int32_t b1;
    float ry0;
    double ry1;
    double sy;
};
// Lattice cell and offset of one coordinate, as the evaluation takes them: t = c + N in
// single precision, truncated toward zero, guarded where a float holds no fraction.
struct LatticeAxis {
    int32_t b0;
    int32_t b1;
    float r0;
};
LatticeAxis LatticeOf(float c);

// Builds the tables if they are still pending; afterwards does nothing.
void EnsureNoiseTablesBuilt(void);
NoiseRow NoiseRowOf(float y);
double Noise2DInRow(const NoiseRow& row, float x);

#endif
