// The vector level loops (SSE2, AVX2) against the plain ones, byte for byte: every
// 8-bit value and every 16-bit value 0 to 65535 (full scale is 32768, so half of them
// lie above it), thresholds equal to sample values, NaN, below 0 and above 1, both
// antialias modes, every plane count 1 to 8, odd widths, packed pixels and pixels with
// further planes between them. Each row's buffers are exactly as long as the row, so
// that a load or a store past it shows under the address sanitizer. Built natively and
// into the Windows tests of both widths.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "engine/level_packing.h"
#include "engine/level_transfer.h"
#include "engine/sample_values.h"

namespace {

const NoiseKernel kVectorKernels[] = {kNoiseKernelSse2, kNoiseKernelAvx2, kNoiseKernelAvx512};

std::string KernelName(NoiseKernel kernel) {
    return kernel == kNoiseKernelAvx512 ? "AVX-512"
           : kernel == kNoiseKernelAvx2 ? "AVX2"
                                        : "SSE2";
}

// The plane value of a sample, as the pass reads it.
float PlaneOf(uint32_t v, int bytesPerSample) {
    return bytesPerSample == 2 ? SampleToPlane16(static_cast<uint16_t>(v))
                               : SampleToPlane8(static_cast<uint8_t>(v));
}

// A threshold for the comparison's edges: exactly a sample's plane value (the two
// sides of the comparison equal), its neighbours, NaN, outside 0 to 1, or anywhere.
float ThresholdFor(std::mt19937& random, int bytesPerSample) {
    const uint32_t range = bytesPerSample == 2 ? 65536u : 256u;
    const float v = PlaneOf(random() % range, bytesPerSample);
    switch (random() % 8) {
    case 0:
        return NAN;
    case 1:
        return nextafterf(v, 2.0f);
    case 2:
        return nextafterf(v, -1.0f);
    case 3:
        return static_cast<float>(random() % 5) * 0.5f - 0.75f;  // -0.75 to 1.25
    case 4:
        return std::uniform_real_distribution<float>(-0.2f, 1.2f)(random);
    default:
        return v;
    }
}

struct RowShape {
    int bytesPerSample;
    int planes;      // thresholded
    int morePlanes;  // samples of each pixel after them
    int32_t width;
    bool antialias;
};

std::string Describe(const RowShape& s) {
    return std::to_string(s.bytesPerSample * 8) + "-bit, " + std::to_string(s.planes) + "+" +
           std::to_string(s.morePlanes) + " planes, width " + std::to_string(s.width) +
           (s.antialias ? ", antialiased" : "");
}

void WriteSample(uint8_t* at, int bytesPerSample, uint32_t v) {
    if (bytesPerSample == 2) {
        const uint16_t w = static_cast<uint16_t>(v);
        memcpy(at, &w, sizeof w);
    } else {
        *at = static_cast<uint8_t>(v);
    }
}

// Runs every value of the sample range through the thresholded planes of rows of this
// shape and compares the levels of each vector kernel with the plain loop's.
void CompareThresholds(const RowShape& shape, std::mt19937& random) {
    const uint32_t range = shape.bytesPerSample == 2 ? 65536u : 256u;
    const ptrdiff_t pixelBytes = static_cast<ptrdiff_t>(shape.planes + shape.morePlanes) *
                                 shape.bytesPerSample;
    // The row ends with the last pixel's last thresholded sample.
    const size_t rowBytes = static_cast<size_t>((shape.width - 1) * pixelBytes +
                                                shape.planes * shape.bytesPerSample);
    const size_t samplesPerRow = static_cast<size_t>(shape.width) * shape.planes;
    const size_t thresholdsPerRow = static_cast<size_t>(shape.width) * (shape.antialias ? 2 : 1);
    SampleScale plain;
    InitSampleScale(shape.bytesPerSample, kNoiseKernelScalar, &plain);
    uint32_t next = 0;
    for (size_t row = 0; next < range || row < 4; row++) {
        std::vector<uint8_t> input(rowBytes);
        for (int32_t c = 0; c < shape.width; c++)
            for (int p = 0; p < shape.planes + shape.morePlanes; p++) {
                const size_t at = static_cast<size_t>(c * pixelBytes + p * shape.bytesPerSample);
                if (at >= rowBytes) continue;
                WriteSample(&input[at], shape.bytesPerSample,
                            p < shape.planes ? next++ % range : random() % range);
            }
        std::vector<float> upper(thresholdsPerRow), lower(thresholdsPerRow);
        for (float& t : upper) t = ThresholdFor(random, shape.bytesPerSample);
        for (float& t : lower) t = ThresholdFor(random, shape.bytesPerSample);
        const float* lowerRow = shape.antialias ? lower.data() : nullptr;
        const HostRow hostRow = {input.data(), pixelBytes};
        std::vector<uint8_t> expected(samplesPerRow);
        ThresholdRow(hostRow, plain, shape.planes, upper.data(), lowerRow, shape.width,
                     expected.data());
        for (NoiseKernel kernel : kVectorKernels) {
            if (!NoiseKernelAvailable(kernel)) continue;
            SampleScale scale;
            InitSampleScale(shape.bytesPerSample, kernel, &scale);
            std::vector<uint8_t> levels(samplesPerRow, 0xEE);
            ThresholdRow(hostRow, scale, shape.planes, upper.data(), lowerRow, shape.width,
                         levels.data());
            ASSERT_EQ(levels, expected) << KernelName(kernel) << ", row " << row;
        }
    }
}

TEST(LevelKernels, ThresholdEveryValueAsThePlainLoopDoes) {
    std::mt19937 random(22);
    for (int bytesPerSample : {1, 2})
        for (bool antialias : {false, true})
            for (int planes = 1; planes <= 8; planes++)
                for (int morePlanes : {0, 1})
                    for (int32_t width : {1, 2, 3, 7, 37}) {
                        const RowShape shape = {bytesPerSample, planes, morePlanes, width,
                                                antialias};
                        SCOPED_TRACE(Describe(shape));
                        CompareThresholds(shape, random);
                        if (HasFatalFailure()) return;
                    }
}

TEST(LevelKernels, TheVectorKernelsAreTheOnesCompared) {
    // The comparison above means something only where a vector kernel runs.
    EXPECT_TRUE(NoiseKernelAvailable(kNoiseKernelSse2));
}

// One output row written from random levels and every value of the carried planes,
// by each vector kernel and by the plain loop, into outputs that start alike.
struct WriteShape {
    int bytesPerSample;
    int planeCount;
    int thresholdedPlanes;
    int paddingSamples;  // after each output pixel's planes
    int32_t width;
    int levelCode;  // as the store keeps them: kLevelsInBits (levels 0 and 4), or 0 to 4
};

void CompareWriteBack(const WriteShape& shape, std::mt19937& random) {
    const uint32_t range = shape.bytesPerSample == 2 ? 65536u : 256u;
    const int bps = shape.bytesPerSample;
    PixelView view = {};
    view.planes = shape.planeCount;
    view.thresholdedPlanes = shape.thresholdedPlanes;
    view.bytesPerSample = bps;
    view.inputColumnBytes = static_cast<ptrdiff_t>(shape.planeCount) * bps;
    view.outputColumnBytes = static_cast<ptrdiff_t>(shape.planeCount + shape.paddingSamples) *
                             bps;
    view.inputRowBytes = view.inputColumnBytes * shape.width;
    view.outputRowBytes = view.outputColumnBytes * shape.width;
    const int carried = shape.planeCount - shape.thresholdedPlanes;
    const int32_t rows = carried > 0 ? static_cast<int32_t>(range / (shape.width * carried) + 1)
                                     : 3;
    view.rect = PixelRect{0, 0, rows, shape.width};
    std::vector<uint8_t> input(static_cast<size_t>(view.inputRowBytes) * rows);
    uint32_t next = 0;
    for (size_t at = 0; at < input.size(); at += bps) {
        const int p = static_cast<int>((at / bps) % shape.planeCount);
        WriteSample(&input[at], bps,
                    p >= shape.thresholdedPlanes ? next++ % range : random() % range);
    }
    view.input = input.data();
    const size_t levelsPerRow = static_cast<size_t>(shape.width) * shape.thresholdedPlanes;
    const size_t levelRowBytes = PackedLevelBytes(levelsPerRow, shape.levelCode);
    std::vector<uint8_t> packed(levelRowBytes * rows);
    std::vector<uint8_t> rowLevels(levelsPerRow);
    for (int32_t i = 0; i < rows; i++) {
        for (uint8_t& level : rowLevels)
            level = static_cast<uint8_t>(shape.levelCode == 1 ? random() % 2 * 4 : random() % 5);
        PackLevels(rowLevels.data(), levelsPerRow, shape.levelCode,
                   packed.data() + i * levelRowBytes);
    }
    uint8_t* band = packed.data();
    const LevelBands levels = {
        &band, 1, rows, shape.levelCode, levelRowBytes, packed.size(), packed.size()};
    const size_t outputBytes = static_cast<size_t>(view.outputRowBytes) * rows;

    SampleScale plain;
    InitSampleScale(bps, kNoiseKernelScalar, &plain);
    std::vector<uint8_t> expected(outputBytes, 0x5A);
    view.output = expected.data();
    WriteLevelRows(view, plain, shape.planeCount, shape.thresholdedPlanes, levels, 0, rows);
    for (NoiseKernel kernel : kVectorKernels) {
        if (!NoiseKernelAvailable(kernel)) continue;
        SampleScale scale;
        InitSampleScale(bps, kernel, &scale);
        std::vector<uint8_t> output(outputBytes, 0x5A);
        view.output = output.data();
        WriteLevelRows(view, scale, shape.planeCount, shape.thresholdedPlanes, levels, 0, rows);
        ASSERT_EQ(output, expected) << KernelName(kernel);
    }
}

TEST(LevelKernels, WriteBackEveryLevelAndCarriedValueAsThePlainLoopDoes) {
    std::mt19937 random(8);
    for (int bps : {1, 2})
        for (int planeCount = 1; planeCount <= 8; planeCount++)
            for (int thresholded : {planeCount, planeCount - 1, 0})
                for (int padding : {0, 1})
                    for (int32_t width : {1, 3, 17, 301, 777})
                        for (int code :
                             {int(kLevelsInBits), int(kLevelsInFives), int(kLevelsInBytes)}) {
                            if (thresholded < 0) continue;
                            const WriteShape shape = {bps,     planeCount, thresholded,
                                                      padding, width,      code};
                            SCOPED_TRACE(std::to_string(bps * 8) + "-bit, " +
                                         std::to_string(thresholded) + " of " +
                                         std::to_string(planeCount) + " planes, padding " +
                                         std::to_string(padding) + ", width " +
                                         std::to_string(width) + ", level code " +
                                         std::to_string(code));
                            CompareWriteBack(shape, random);
                            if (HasFatalFailure()) return;
                        }
}

// The plain loop itself, on the values that decide a level: an empty sample is 0 and a
// full one 4 whatever the thresholds, a NaN threshold covers, an equal one covers.
TEST(LevelKernels, PlainLoopLevelsAtTheEdges) {
    struct Case {
        uint32_t sample;
        float upper[2];
        float lower[2];
        uint8_t plainLevel;  // upper[0] alone
        uint8_t antialiasedLevel;
    };
    const float nan = NAN;
    const Case cases[] = {
        {0, {-1.0f, -1.0f}, {-1.0f, -1.0f}, 0, 0},   {32768, {2.0f, 2.0f}, {2.0f, 2.0f}, 4, 4},
        {65535, {2.0f, 2.0f}, {2.0f, 2.0f}, 4, 4},   {16384, {nan, 0.75f}, {0.5f, 0.25f}, 4, 3},
        {16384, {0.75f, nan}, {nan, nan}, 0, 3},     {16385, {0.5f, 0.5f}, {0.75f, 0.5f}, 4, 3},
        {16383, {0.5f, 0.5f}, {0.75f, 0.25f}, 0, 1},
    };
    SampleScale scale;
    InitSampleScale(2, kNoiseKernelScalar, &scale);
    for (const Case& k : cases) {
        const uint16_t v = static_cast<uint16_t>(k.sample);
        uint8_t pixel[2];
        memcpy(pixel, &v, sizeof v);
        const HostRow row = {pixel, 2};
        uint8_t level = 0xEE;
        ThresholdRow(row, scale, 1, k.upper, nullptr, 1, &level);
        EXPECT_EQ(level, k.plainLevel) << "sample " << k.sample;
        ThresholdRow(row, scale, 1, k.upper, k.lower, 1, &level);
        EXPECT_EQ(level, k.antialiasedLevel) << "sample " << k.sample;
    }
}

}  // namespace
