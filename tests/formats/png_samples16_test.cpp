// 16-bit PNG samples into the plug-in range: the row conversion gives FileToHost16 for
// every value, at every place in a row (whole vector steps and the samples after them).
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "png_image.h"
#include "png_samples16.h"

namespace {

TEST(PngSamples16, EveryValueConvertsAsFileToHost16) {
    // All 65536 values, then rows of every length up to three vector steps and a bit,
    // starting at odd places so that the vector and the one-by-one parts both see them.
    std::vector<uint8_t> row(2 * 65536);
    for (uint32_t v = 0; v < 65536; ++v) {
        row[2 * v] = uint8_t(v >> 8);
        row[2 * v + 1] = uint8_t(v);
    }
    FileRowToHost16(row.data(), row.size());
    for (uint32_t v = 0; v < 65536; ++v) {
        uint16_t got;
        memcpy(&got, &row[2 * v], 2);
        ASSERT_EQ(got, FileToHost16(uint16_t(v))) << v;
    }
    for (size_t samples = 0; samples <= 27; ++samples) {
        std::vector<uint8_t> line(2 * samples + 1, 0xA5);
        for (size_t i = 0; i < samples; ++i) {
            line[2 * i] = uint8_t(0xFF - 9 * i);
            line[2 * i + 1] = uint8_t(37 * i);
        }
        const std::vector<uint8_t> before = line;
        FileRowToHost16(line.data(), 2 * samples);
        for (size_t i = 0; i < samples; ++i) {
            uint16_t got;
            memcpy(&got, &line[2 * i], 2);
            EXPECT_EQ(got, FileToHost16(uint16_t((before[2 * i] << 8) | before[2 * i + 1])))
                << samples << " " << i;
        }
        EXPECT_EQ(line.back(), 0xA5) << "past the row, at " << samples;
    }
}

}  // namespace
