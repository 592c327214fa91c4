/*
 * Compares interleaved samples with thresholds to get levels, and later turns stored levels back
 * into samples beside the planes that are carried through. InitSampleScale has to fill a
 * SampleScale first, since its tables, sample width and kernel choice steer both directions.
 * Vector routines take a run from its front and return how far they got, and the scalar loops
 * finish from there. Rows are packed and unpacked in parts of the same length, which keeps the
 * temporary arrays on the stack at a fixed size. Nothing is remembered between calls.
 */
#include "engine/level_transfer.h"

#include <string.h>

#include "engine/level_packing.h"
#include "engine/render_storage.h"
#include "engine/sample_values.h"

// Copied bytewise because a 16-bit sample in a host buffer may sit at an odd address; the value is
// taken in the machine's own byte order.
static uint16_t Read16(const uint8_t* at) {
    uint16_t v;
    memcpy(&v, at, sizeof v);
    return v;
}

static inline float PlaneValue(const uint8_t* pixel, int p, const SampleScale& scale) {
    if (scale.bytesPerSample == 2) return SampleToPlane16(Read16(pixel + 2 * p));
    return scale.plane8[pixel[p]];
}

// What a level becomes in the output: its quarter of full scale as a plane value,
// converted as every plane value is.
static LevelSampleTable LevelSamplesOf(int bytesPerSample) {
    LevelSampleTable table;
    for (int level = 0; level <= 4; level++) {
        const float x = static_cast<float>(level) * 0.25f;
        table.word[level] = bytesPerSample == 2 ? PlaneToSample16(x) : PlaneToSample8(x);
        // The low byte alone, which is the whole sample only when bytesPerSample is 1.
        table.byte[level] = static_cast<uint8_t>(table.word[level]);
    }
    return table;
}

void InitSampleScale(int bytesPerSample, NoiseKernel kernel, SampleScale* scale) {
    scale->bytesPerSample = bytesPerSample;
    scale->kernel = kernel;
    for (int v = 0; v < 256; v++) {
        scale->plane8[v] = SampleToPlane8(static_cast<uint8_t>(v));
        // The round trip through the plane value is done once per byte value here, so Carried
        // needs just one lookup for an 8-bit sample.
        scale->carried8[v] = PlaneToSample8(scale->plane8[v]);
    }
    scale->samples = LevelSamplesOf(bytesPerSample);
}

// Where image row i of the rectangle starts in a buffer with these steps.
static ptrdiff_t RowOffset(const PixelRect& rect, ptrdiff_t rowBytes, ptrdiff_t columnBytes,
                           int32_t i) {
    // Widened before the sum and the products, so a large image does not overflow 32 bits.
    const ptrdiff_t r = static_cast<ptrdiff_t>(rect.top) + i;
    return r * rowBytes + static_cast<ptrdiff_t>(rect.left) * columnBytes;
}

HostRow InputRow(const PixelView& view, int32_t i) {
    HostRow row;
    row.firstPixel = view.input +
                     RowOffset(view.rect, view.inputRowBytes, view.inputColumnBytes, i);
    row.pixelBytes = view.inputColumnBytes;
    return row;
}

// Counts the leading pixels at which groupsPerPixel groups of four samples can be loaded, and as
// many levels stored, without passing the end of the row on either side. With width 10, 3 planes,
// one byte a sample, a step of 4 and one group, 39 bytes are readable: loads allow 35 / 4 + 1 = 9
// pixels and stores 26 / 3 + 1 = 9. The tenth pixel would load byte 39 and store level 30, both
// one past the end.
int32_t WholeGroupPixels(const ThresholdRun& run, int32_t width, int groupsPerPixel) {
    // The reach below divides by the step and assumes that pixels ascend in memory, so a zero or
    // negative step leaves the row to the scalar loop.
    if (run.pixelBytes <= 0 || width <= 0) return 0;
    const ptrdiff_t groupBytes = 4 * run.bytesPerSample;
    // The last pixel counts with its planes only, not its full step, as the row need not own the
    // padding after them.
    const ptrdiff_t readable = (width - 1) * run.pixelBytes + run.planes * run.bytesPerSample;
    const ptrdiff_t loadReach = readable - groupsPerPixel * groupBytes;
    const ptrdiff_t storeReach = static_cast<ptrdiff_t>(width) * run.planes - 4 * groupsPerPixel;
    // Needed before the divisions: they truncate toward zero, so a reach of -3 with a step of 4
    // would give 0 + 1 and admit a pixel that does not fit.
    if (loadReach < 0 || storeReach < 0) return 0;
    const ptrdiff_t byLoads = loadReach / run.pixelBytes + 1;
    const ptrdiff_t byStores = storeReach / run.planes + 1;
    const ptrdiff_t n = byLoads < byStores ? byLoads : byStores;
    return static_cast<int32_t>(n < width ? n : width);
}

// One comparison: 0 when the threshold lies above the sample, else 1; a NaN
// threshold therefore counts as 1.
static inline int Covers(float threshold, float sample) { return threshold > sample ? 0 : 1; }

// Empty and full samples keep their level whatever the thresholds.
static inline uint8_t PlainLevel(float s, float threshold) {
    if (s <= 0.0f) return 0;
    if (s >= 1.0f) return 4;
    // Yields just 0 or 4, the two values that one bit per level can hold.
    return static_cast<uint8_t>(4 * Covers(threshold, s));
}

static inline uint8_t AntialiasedLevel(float s, const float* upper, const float* lower) {
    if (s <= 0.0f) return 0;
    if (s >= 1.0f) return 4;
    return static_cast<uint8_t>(Covers(upper[0], s) + Covers(upper[1], s) + Covers(lower[0], s) +
                                Covers(lower[1], s));
}

// Pixels first to width - 1 of the run, one sample at a time.
static void ThresholdPixels(const ThresholdRun& run, const SampleScale& scale, int32_t first,
                            int32_t width) {
    const int planes = run.planes;
    const uint8_t* pixel = run.first + first * run.pixelBytes;
    // Pixel and level pointers are moved up to first here, while the thresholds below are indexed
    // by the absolute column c.
    uint8_t* levels = run.levels + static_cast<ptrdiff_t>(first) * planes;
    if (run.lower) {
        for (int32_t c = first; c < width; c++, pixel += run.pixelBytes, levels += planes)
            for (int p = 0; p < planes; p++)
                levels[p] = AntialiasedLevel(PlaneValue(pixel, p, scale), run.upper + 2 * c,
                                             run.lower + 2 * c);
    } else {
        for (int32_t c = first; c < width; c++, pixel += run.pixelBytes, levels += planes)
            for (int p = 0; p < planes; p++)
                levels[p] = PlainLevel(PlaneValue(pixel, p, scale), run.upper[c]);
    }
}

// Returns the number of leading pixels finished; 0 leaves the whole run to ThresholdPixels.
static int32_t ThresholdPixelsInVectors(const ThresholdRun& run, NoiseKernel kernel,
                                        int32_t width) {
    switch (kernel) {
    case kNoiseKernelAvx512:  // the AVX2 loops: the levels' work is bound by memory
    case kNoiseKernelAvx2:
        return ThresholdRunAvx2(run, width);
    case kNoiseKernelSse2:
        return ThresholdRunSse2(run, width);
    case kNoiseKernelScalar:
        break;
    }
    return 0;
}

void ThresholdRow(const HostRow& row, const SampleScale& scale, int planes, const float* upper,
                  const float* lower, int32_t width, uint8_t* levels) {
    const ThresholdRun run = {
        row.firstPixel, row.pixelBytes, scale.bytesPerSample, planes, upper, lower, levels};
    // The inner call runs first, and its result is the column at which the scalar loop resumes.
    ThresholdPixels(run, scale, ThresholdPixelsInVectors(run, scale.kernel, width), width);
}

// Pixels of a row taken at a time between the levels' bytes and their packed form: a
// multiple of 8 and of the base-five block, so that every part's packed levels start
// where a packed run may begin whatever the number of planes.
enum : int32_t { kLevelPartPixels = 384 };
static_assert(kLevelPartPixels % 8 == 0 && kLevelPartPixels % kFivesBlockLevels == 0,
              "a part's packed levels start where a packed run may");

void ThresholdRowPacked(const HostRow& row, const SampleScale& scale, int planes,
                        const float* upper, const float* lower, int32_t width, int levelCode,
                        uint8_t* packed) {
    if (levelCode == kLevelsInBytes) {
        // With a byte per level the packed form is the levels themselves, so they are written
        // straight to the store.
        ThresholdRow(row, scale, planes, upper, lower, width, packed);
        return;
    }
    // Holds one part, so planes must not exceed kMaxRenderPlanes.
    uint8_t levels[kLevelPartPixels * kMaxRenderPlanes];
    const int thresholdsPerPixel = lower ? 2 : 1;
    for (int32_t first = 0; first < width; first += kLevelPartPixels) {
        const int32_t n = width - first < kLevelPartPixels ? width - first : kLevelPartPixels;
        const HostRow part = {row.firstPixel + first * row.pixelBytes, row.pixelBytes};
        const ptrdiff_t t = static_cast<ptrdiff_t>(first) * thresholdsPerPixel;
        ThresholdRow(part, scale, planes, upper + t, lower ? lower + t : nullptr, n, levels);
        // Counted in levels, not pixels: with 3 planes the second part starts at level 1152, which
        // is byte 384 in base five and byte 144 with a bit a level. Every part but the last fills
        // whole blocks and bytes, so the parts join into the same bytes as one run over the row.
        const size_t k = static_cast<size_t>(first) * planes;
        PackLevels(levels, static_cast<size_t>(n) * planes, levelCode,
                   packed + PackedLevelOffset(k, levelCode));
    }
}

static void Store(uint8_t* pixel, int p, int bytesPerSample, uint16_t v) {
    if (bytesPerSample == 2) {
        memcpy(pixel + 2 * p, &v, sizeof v);
    } else {
        pixel[p] = static_cast<uint8_t>(v);
    }
}

// A plane the pass leaves alone goes out as the plane value it was read as.
static uint16_t Carried(const uint8_t* pixel, int p, const SampleScale& scale) {
    if (scale.bytesPerSample == 1) return scale.carried8[pixel[p]];
    return PlaneToSample16(PlaneValue(pixel, p, scale));
}

// The samples of count levels, side by side, into out.
static void LevelSamples(const SampleScale& scale, const uint8_t* levels, size_t count,
                         uint8_t* out) {
    const int bps = scale.bytesPerSample;
    size_t k = 0;
    // Relies on the order of the NoiseKernel values: kNoiseKernelAvx2 and everything above it take
    // the AVX2 routine.
    if (scale.kernel >= kNoiseKernelAvx2) {
        k = LevelSamplesAvx2(levels, count, scale.samples, bps, out);
    } else if (scale.kernel == kNoiseKernelSse2) {
        k = LevelSamplesSse2(levels, count, scale.samples, bps, out);
    }
    // Treats the output as one long pixel whose plane k is the k-th sample, finishing what the
    // vector routine left.
    for (; k < count; k++) Store(out, static_cast<int>(k), bps, scale.samples.word[levels[k]]);
}

// Every plane of the row from its levels and its input, pixel by pixel.
static void WritePixelsOneByOne(const PixelView& view, const SampleScale& scale, int planeCount,
                                int thresholdedPlanes, const uint8_t* level,
                                const uint8_t* pixel, uint8_t* out, int32_t width) {
    const int bytesPerSample = scale.bytesPerSample;
    for (int32_t c = 0; c < width;
         c++, out += view.outputColumnBytes, pixel += view.inputColumnBytes) {
        // The level pointer advances for thresholded planes only, because carried planes have no
        // levels in the store.
        for (int p = 0; p < thresholdedPlanes; p++, level++)
            Store(out, p, bytesPerSample, scale.samples.word[*level]);
        for (int p = thresholdedPlanes; p < planeCount; p++)
            Store(out, p, bytesPerSample, Carried(pixel, p, scale));
    }
}

// The samples of n pixels' levels, spread over the output's pixels with the carried
// planes beside them.
static void WritePixelsFromSamples(const PixelView& view, const SampleScale& scale,
                                   int planeCount, int thresholdedPlanes, const uint8_t* level,
                                   const uint8_t* pixel, uint8_t* out, int32_t n) {
    // Twice the level count, to leave room for 16-bit samples; n must not exceed kLevelPartPixels.
    uint8_t samples[kLevelPartPixels * kMaxRenderPlanes * 2];
    const int bps = scale.bytesPerSample;
    const size_t thresholdedBytes = static_cast<size_t>(thresholdedPlanes) * bps;
    LevelSamples(scale, level, static_cast<size_t>(n) * thresholdedPlanes, samples);
    const uint8_t* from = samples;
    for (int32_t c = 0; c < n; c++, out += view.outputColumnBytes,
                 pixel += view.inputColumnBytes, from += thresholdedBytes) {
        // Copies exactly the thresholded bytes, leaving the rest of the pixel alone. With three
        // thresholded 16-bit planes that is 6 bytes, and a carried fourth plane follows at byte 6.
        for (size_t b = 0; b < thresholdedBytes; b++) out[b] = from[b];
        for (int p = thresholdedPlanes; p < planeCount; p++)
            Store(out, p, bps, Carried(pixel, p, scale));
    }
}

void WriteLevelRows(const PixelView& view, const SampleScale& scale, int planeCount,
                    int thresholdedPlanes, const LevelBands& levels, int32_t first,
                    int32_t count) {
    const int32_t width = PixelRectWidth(view.rect);
    if (width <= 0 || count <= 0 || planeCount <= 0) return;
    // Without thresholded planes there are no samples to expand, so the plain loop does the
    // carrying.
    const bool vectors = scale.kernel != kNoiseKernelScalar && thresholdedPlanes > 0;
    // Rows whose output holds just the levels' samples, side by side, take them whole.
    const bool levelsOnly = planeCount == thresholdedPlanes &&
                            view.outputColumnBytes == thresholdedPlanes * scale.bytesPerSample;
    uint8_t unpacked[kLevelPartPixels * kMaxRenderPlanes];
    for (int32_t i = first; i < first + count; i++) {
        uint8_t* rowOut = view.output +
                          RowOffset(view.rect, view.outputRowBytes, view.outputColumnBytes, i);
        const uint8_t* rowIn = InputRow(view, i).firstPixel;
        const uint8_t* packed = thresholdedPlanes > 0 ? LevelRow(levels, i) : nullptr;
        for (int32_t c = 0; c < width; c += kLevelPartPixels) {
            const int32_t n = width - c < kLevelPartPixels ? width - c : kLevelPartPixels;
            // Gives the packing's offsets only if thresholdedPlanes equals the planes passed to
            // ThresholdRowPacked, since both count levels per pixel.
            const size_t k = static_cast<size_t>(c) * thresholdedPlanes;
            const size_t partLevels = static_cast<size_t>(n) * thresholdedPlanes;
            const uint8_t* level = unpacked;  // not read without thresholded planes
            if (packed && levels.levelCode == kLevelsInBytes) {
                // Levels kept as bytes are read in place, without a copy into unpacked.
                level = packed + k;
            } else if (packed) {
                UnpackLevels(packed + PackedLevelOffset(k, levels.levelCode), partLevels,
                             levels.levelCode, unpacked);
            }
            uint8_t* out = rowOut + c * view.outputColumnBytes;
            const uint8_t* pixel = rowIn + c * view.inputColumnBytes;
            if (!vectors) {
                WritePixelsOneByOne(view, scale, planeCount, thresholdedPlanes, level, pixel,
                                    out, n);
            } else if (levelsOnly) {
                // No carried planes and no gaps between pixels, so the samples go directly to the
                // output and the spreading step is skipped.
                LevelSamples(scale, level, partLevels, out);
            } else {
                WritePixelsFromSamples(view, scale, planeCount, thresholdedPlanes, level, pixel,
                                       out, n);
            }
        }
    }
}
