// The level store's packing: the layout it promises, a round trip for every length
// around the 8-level words and the base-five blocks, nothing written past the packed
// bytes, and a row packed a part at a time by the threshold step as in one piece.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/level_packing.h"
#include "engine/level_transfer.h"

namespace {

TEST(LevelPacking, LevelsGoToTheBitsAndDigitsTheHeaderPromises) {
    const std::vector<uint8_t> plain = {4, 0, 0, 4, 4, 4, 0, 0, 4};
    std::vector<uint8_t> bits(PackedLevelBytes(plain.size(), kLevelsInBits), 0xEE);
    PackLevels(plain.data(), plain.size(), kLevelsInBits, bits.data());
    EXPECT_EQ(bits, (std::vector<uint8_t>{0x39, 0x01}));

    // A block of five levels takes two bytes: l0 + 5 l2 + 25 l4, and l1 + 5 l3 (the
    // third digit is past the block).
    const std::vector<uint8_t> short_ = {1, 2, 3, 4, 4};
    std::vector<uint8_t> fives(PackedLevelBytes(short_.size(), kLevelsInFives), 0xEE);
    PackLevels(short_.data(), short_.size(), kLevelsInFives, fives.data());
    EXPECT_EQ(fives, (std::vector<uint8_t>{1 + 15 + 100, 2 + 20}));

    // A whole block and the two levels after it: byte j of the block holds levels j,
    // j + 16 and j + 32; the last block, of two levels, one byte.
    std::vector<uint8_t> levels(50);
    for (size_t k = 0; k < levels.size(); k++) levels[k] = static_cast<uint8_t>(k * 7 % 5);
    std::vector<uint8_t> expected(17);
    for (size_t j = 0; j < 16; j++)
        expected[j] = static_cast<uint8_t>(levels[j] + 5 * levels[j + 16] + 25 * levels[j + 32]);
    expected[16] = static_cast<uint8_t>(levels[48] + 5 * levels[49]);
    std::vector<uint8_t> packed(PackedLevelBytes(levels.size(), kLevelsInFives), 0xEE);
    PackLevels(levels.data(), levels.size(), kLevelsInFives, packed.data());
    EXPECT_EQ(packed, expected);
}

TEST(LevelPacking, EveryLengthComesBackAndNothingIsWrittenPastIt) {
    std::mt19937 random(5);
    for (int code : {int(kLevelsInBits), int(kLevelsInFives), int(kLevelsInBytes)})
        for (size_t count = 0; count <= 150; count++) {
            SCOPED_TRACE("code " + std::to_string(code) + ", " + std::to_string(count) +
                         " levels");
            std::vector<uint8_t> levels(count);
            for (uint8_t& level : levels)
                level = static_cast<uint8_t>(code == kLevelsInBits ? random() % 2 * 4
                                                                   : random() % 5);
            const size_t bytes = PackedLevelBytes(count, code);
            const size_t perByte = code == kLevelsInBits ? 8 : code == kLevelsInFives ? 3 : 1;
            ASSERT_EQ(bytes, (count + perByte - 1) / perByte);
            std::vector<uint8_t> packed(bytes + 3, 0xEE);
            PackLevels(levels.data(), count, code, packed.data());
            for (size_t b = bytes; b < packed.size(); b++) ASSERT_EQ(packed[b], 0xEE);
            if (code == kLevelsInBits && count % 8 != 0) {  // the unused bits are clear
                EXPECT_EQ(packed[bytes - 1] >> (count % 8), 0);
            }
            if (code == kLevelsInFives) {  // every byte a number of three digits
                for (size_t b = 0; b < bytes; b++) ASSERT_LT(packed[b], 125);
            }
            std::vector<uint8_t> back(count + 3, 0xCC);
            UnpackLevels(packed.data(), count, code, back.data());
            for (size_t k = count; k < back.size(); k++) ASSERT_EQ(back[k], 0xCC);
            back.resize(count);
            EXPECT_EQ(back, levels);
        }
}

TEST(LevelPacking, ARowThresholdedInPartsPacksAsInOnePiece) {
    std::mt19937 random(9);
    for (NoiseKernel kernel : {kNoiseKernelScalar, kNoiseKernelSse2})
        for (bool antialias : {false, true})
            for (int planes : {1, 2, 3, 8})
                for (int32_t width : {1, 255, 383, 384, 385, 777, 1153}) {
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
                    const int code = LevelCodeFor(antialias);
                    std::vector<uint8_t> levels(count), expected(PackedLevelBytes(count, code));
                    ThresholdRow(row, scale, planes, upper.data(), lowerRow, width,
                                 levels.data());
                    PackLevels(levels.data(), count, code, expected.data());
                    std::vector<uint8_t> packed(expected.size());
                    ThresholdRowPacked(row, scale, planes, upper.data(), lowerRow, width, code,
                                       packed.data());
                    ASSERT_EQ(packed, expected);
                }
}

}  // namespace
