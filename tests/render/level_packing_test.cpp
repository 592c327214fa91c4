// The level store's packing: the layout it promises, a round trip for every length
// around the 8-level words, nothing written past the packed bytes, and a row packed a
// part at a time by the threshold step as it would be in one piece.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/level_packing.h"
#include "engine/level_transfer.h"

namespace {

TEST(LevelPacking, LevelsGoToTheBitsAndHalvesTheHeaderPromises) {
    const std::vector<uint8_t> plain = {4, 0, 0, 4, 4, 4, 0, 0, 4};
    std::vector<uint8_t> bits(PackedLevelBytes(plain.size(), 1), 0xEE);
    PackLevels(plain.data(), plain.size(), 1, bits.data());
    EXPECT_EQ(bits, (std::vector<uint8_t>{0x39, 0x01}));

    const std::vector<uint8_t> antialiased = {1, 2, 3, 4, 0, 4, 2, 0, 3};
    std::vector<uint8_t> nibbles(PackedLevelBytes(antialiased.size(), 4), 0xEE);
    PackLevels(antialiased.data(), antialiased.size(), 4, nibbles.data());
    EXPECT_EQ(nibbles, (std::vector<uint8_t>{0x21, 0x43, 0x40, 0x02, 0x03}));
}

TEST(LevelPacking, EveryLengthComesBackAndNothingIsWrittenPastIt) {
    std::mt19937 random(5);
    for (int bits : {1, 4, int(kLevelBitsUnpacked)})
        for (size_t count = 0; count <= 70; count++) {
            SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(count) + " levels");
            std::vector<uint8_t> levels(count);
            for (uint8_t& level : levels)
                level = static_cast<uint8_t>(bits == 1 ? random() % 2 * 4 : random() % 5);
            const size_t bytes = PackedLevelBytes(count, bits);
            ASSERT_EQ(bytes, (count * bits + 7) / 8);
            std::vector<uint8_t> packed(bytes + 3, 0xEE);
            PackLevels(levels.data(), count, bits, packed.data());
            for (size_t b = bytes; b < packed.size(); b++) ASSERT_EQ(packed[b], 0xEE);
            if (count * bits % 8 != 0) {  // the unused bits of the last byte are clear
                EXPECT_EQ(packed[bytes - 1] >> (count * bits % 8), 0);
            }
            std::vector<uint8_t> back(count + 3, 0xCC);
            UnpackLevels(packed.data(), count, bits, back.data());
            for (size_t k = count; k < back.size(); k++) ASSERT_EQ(back[k], 0xCC);
            back.resize(count);
            EXPECT_EQ(back, levels);
        }
}

TEST(LevelPacking, ARowThresholdedInPartsPacksAsInOnePiece) {
    std::mt19937 random(9);
    for (NoiseKernel kernel : {kNoiseKernelScalar, kNoiseKernelSse2})
        for (bool antialias : {false, true})
            for (int planes : {1, 3, 8})
                for (int32_t width : {1, 255, 256, 257, 777}) {
                    SCOPED_TRACE(std::to_string(planes) + " planes, width " +
                                 std::to_string(width) + (antialias ? ", antialiased" : ""));
                    SampleScale scale;
                    InitSampleScale(1, kernel, &scale);
                    std::vector<uint8_t> input(static_cast<size_t>(width) * planes);
                    for (uint8_t& v : input) v = static_cast<uint8_t>(random());
                    const size_t perRow = static_cast<size_t>(width) * (antialias ? 2 : 1);
                    std::vector<float> upper(perRow), lower(perRow);
                    for (float& t : upper) t = std::uniform_real_distribution<float>()(random);
                    for (float& t : lower) t = std::uniform_real_distribution<float>()(random);
                    const HostRow row = {input.data(), planes};
                    const float* lowerRow = antialias ? lower.data() : nullptr;
                    const size_t count = static_cast<size_t>(width) * planes;
                    const int bits = LevelBitsFor(antialias);
                    std::vector<uint8_t> levels(count), expected(PackedLevelBytes(count, bits));
                    ThresholdRow(row, scale, planes, upper.data(), lowerRow, width,
                                 levels.data());
                    PackLevels(levels.data(), count, bits, expected.data());
                    std::vector<uint8_t> packed(expected.size());
                    ThresholdRowPacked(row, scale, planes, upper.data(), lowerRow, width, bits,
                                       packed.data());
                    ASSERT_EQ(packed, expected);
                }
}

}  // namespace
