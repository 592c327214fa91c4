#include "engine/level_transfer.h"

#include <string.h>

#include "engine/sample_values.h"

void InitSampleScale(int bytesPerSample, SampleScale* scale) {
    scale->bytesPerSample = bytesPerSample;
    for (int v = 0; v < 256; v++) scale->plane8[v] = SampleToPlane8(static_cast<uint8_t>(v));
}

static uint16_t Read16(const uint8_t* at) {
    uint16_t v;
    memcpy(&v, at, sizeof v);
    return v;
}

static inline float PlaneValue(const uint8_t* pixel, int p, const SampleScale& scale) {
    if (scale.bytesPerSample == 2) return SampleToPlane16(Read16(pixel + 2 * p));
    return scale.plane8[pixel[p]];
}

// Where image row i of the rectangle starts in a buffer with these steps.
static ptrdiff_t RowOffset(const PixelRect& rect, ptrdiff_t rowBytes, ptrdiff_t columnBytes,
                           int32_t i) {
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

// One comparison: 0 when the threshold lies above the sample, else 1; a NaN
// threshold therefore counts as 1.
static inline int Covers(float threshold, float sample) { return threshold > sample ? 0 : 1; }

// Empty and full samples keep their level whatever the thresholds.
static inline uint8_t PlainLevel(float s, float threshold) {
    if (s <= 0.0f) return 0;
    if (s >= 1.0f) return 4;
    return static_cast<uint8_t>(4 * Covers(threshold, s));
}

static inline uint8_t AntialiasedLevel(float s, const float* upper, const float* lower) {
    if (s <= 0.0f) return 0;
    if (s >= 1.0f) return 4;
    return static_cast<uint8_t>(Covers(upper[0], s) + Covers(upper[1], s) + Covers(lower[0], s) +
                                Covers(lower[1], s));
}

void ThresholdRow(const HostRow& row, const SampleScale& scale, int planes, const float* upper,
                  const float* lower, int32_t width, uint8_t* levels) {
    const uint8_t* pixel = row.firstPixel;
    if (lower) {
        for (int32_t c = 0; c < width; c++, pixel += row.pixelBytes, levels += planes)
            for (int p = 0; p < planes; p++)
                levels[p] = AntialiasedLevel(PlaneValue(pixel, p, scale), upper + 2 * c,
                                             lower + 2 * c);
    } else {
        for (int32_t c = 0; c < width; c++, pixel += row.pixelBytes, levels += planes)
            for (int p = 0; p < planes; p++)
                levels[p] = PlainLevel(PlaneValue(pixel, p, scale), upper[c]);
    }
}

// What a level becomes in the output: its quarter of full scale as a plane value,
// converted as every plane value is.
struct LevelSamples {
    uint16_t value[5];
};

static LevelSamples LevelSamplesOf(int bytesPerSample) {
    LevelSamples samples;
    for (int level = 0; level <= 4; level++) {
        const float x = static_cast<float>(level) * 0.25f;
        samples.value[level] = bytesPerSample == 2 ? PlaneToSample16(x) : PlaneToSample8(x);
    }
    return samples;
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
    const float x = PlaneValue(pixel, p, scale);
    return scale.bytesPerSample == 2 ? PlaneToSample16(x) : PlaneToSample8(x);
}

void WriteLevelRows(const PixelView& view, const SampleScale& scale, int planeCount,
                    int thresholdedPlanes, const LevelBands& levels, int32_t first,
                    int32_t count) {
    const int32_t width = PixelRectWidth(view.rect);
    if (width <= 0 || count <= 0 || planeCount <= 0) return;
    const int bytesPerSample = scale.bytesPerSample;
    const LevelSamples samples = LevelSamplesOf(bytesPerSample);
    for (int32_t i = first; i < first + count; i++) {
        uint8_t* out = view.output +
                       RowOffset(view.rect, view.outputRowBytes, view.outputColumnBytes, i);
        const HostRow in = InputRow(view, i);
        const uint8_t* pixel = in.firstPixel;
        const uint8_t* level = thresholdedPlanes > 0 ? LevelRow(levels, i) : nullptr;
        for (int32_t c = 0; c < width;
             c++, out += view.outputColumnBytes, pixel += in.pixelBytes) {
            for (int p = 0; p < thresholdedPlanes; p++, level++)
                Store(out, p, bytesPerSample, samples.value[*level]);
            for (int p = thresholdedPlanes; p < planeCount; p++)
                Store(out, p, bytesPerSample, Carried(pixel, p, scale));
        }
    }
}
