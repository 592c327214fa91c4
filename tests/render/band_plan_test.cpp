#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/band_plan.h"
#include "engine/level_bands.h"
#include "engine/level_packing.h"

namespace {

TEST(BandPlan, LevelsCostOneBitPerThresholdedSampleOrFourWithAntialiasingInBoundedBands) {
    struct Case {
        int32_t width, height;
        int planes;
        bool aa;
    };
    const Case cases[] = {{8000, 6000, 3, true}, {8000, 6000, 3, false},
                          {4000, 3000, 3, true}, {65535, 65535, 8, false},
                          {1, 1, 1, true},       {13, 1, 4, false},
                          {1, 450, 2, true},     {600, 1000, 8, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.width) + " x " + std::to_string(k.height));
        BandPlan plan;
        const bool fits = PlanBands(k.width, k.height, k.planes, k.aa, &plan);
        const uint64_t levels = uint64_t(k.width) * uint64_t(k.height) * uint64_t(k.planes);
        ASSERT_EQ(fits, levels <= SIZE_MAX);
        if (!fits) continue;
        const size_t samples = size_t(k.width) * size_t(k.planes);
        EXPECT_EQ(plan.levelCode, k.aa ? kLevelsInFives : kLevelsInBits);
        EXPECT_EQ(plan.levelRowBytes, k.aa ? (samples + 2) / 3 : (samples + 7) / 8);
        EXPECT_EQ(plan.mapRowsPerRow, k.aa ? 2 : 1);
        EXPECT_EQ(plan.mapColumns, size_t(k.width) * (k.aa ? 2u : 1u));
        // The map rows of one image row: 4 bytes per pixel, 16 with antialiasing.
        EXPECT_EQ(plan.mapRowBytes, size_t(k.width) * (k.aa ? 16u : 4u));
        ASSERT_GE(plan.rowsPerBand, 1);
        // Every band fits the band size unless a single row is larger.
        EXPECT_TRUE(uint64_t(plan.rowsPerBand) * plan.levelRowBytes <= kLevelBandBytes ||
                    plan.rowsPerBand == 1);
        EXPECT_EQ(plan.bandCount, (k.height + plan.rowsPerBand - 1) / plan.rowsPerBand);
        // A store kept across passes: a byte per level, in bands as bounded.
        PlanLevelCode(kLevelsInBytes, &plan);
        EXPECT_EQ(plan.levelRowBytes, samples);
        EXPECT_TRUE(uint64_t(plan.rowsPerBand) * plan.levelRowBytes <= kLevelBandBytes ||
                    plan.rowsPerBand == 1);
        EXPECT_EQ(plan.bandCount, (k.height + plan.rowsPerBand - 1) / plan.rowsPerBand);
    }
}

TEST(BandPlan, RefusesWhatCannotBeCountedOrIsNoRectangle) {
    BandPlan plan;
    EXPECT_FALSE(PlanBands(0, 5, 1, false, &plan));
    EXPECT_FALSE(PlanBands(5, 0, 1, false, &plan));
    EXPECT_FALSE(PlanBands(-3, 5, 1, true, &plan));
    EXPECT_FALSE(PlanBands(kMaxPassSide + 1, 5, 1, true, &plan));
    EXPECT_FALSE(PlanBands(5, kMaxPassSide + 1, 1, true, &plan));
    // The largest document the property list announces, 300,000 a side, is planned.
    EXPECT_TRUE(PlanBands(kMaxPassSide, 4, 3, true, &plan));
    EXPECT_TRUE(PlanBands(4, kMaxPassSide, 3, true, &plan));
    EXPECT_FALSE(PlanBands(5, 5, 9, true, &plan));
    // 2^16 x 2^16 x 8 bytes: more than a 32-bit size_t counts.
    EXPECT_EQ(PlanBands(0x10000, 0x10000, 8, true, &plan), sizeof(size_t) == 8);
}

TEST(BandPlan, NoThresholdedPlaneNeedsNoBands) {
    BandPlan plan;
    ASSERT_TRUE(PlanBands(20, 30, 0, true, &plan));
    EXPECT_EQ(plan.bandCount, 0);
    LevelBands levels;
    ASSERT_TRUE(AcquireLevelBands(plan, &levels));
    EXPECT_EQ(levels.bands, nullptr);
    ReleaseLevelBands(&levels);
}

TEST(LevelBands, EveryRowHasItsOwnBytesInsideItsBand) {
    // 2400 x 4 levels three to a byte, 3200 bytes per row: 1310 rows per band of 4 MiB,
    // three bands for 3000 rows.
    BandPlan plan;
    ASSERT_TRUE(PlanBands(2400, 3000, 4, true, &plan));
    ASSERT_EQ(plan.bandCount, 3);
    LevelBands levels;
    ASSERT_TRUE(AcquireLevelBands(plan, &levels));
    std::set<const uint8_t*> starts;
    for (int32_t i = 0; i < plan.height; i++) {
        uint8_t* row = LevelRow(levels, i);
        ASSERT_TRUE(starts.insert(row).second);
        // Writing the whole row stays inside its band (the sanitizer would say).
        for (size_t b = 0; b < plan.levelRowBytes; b++) row[b] = uint8_t(i);
    }
    for (int32_t i = 0; i < plan.height; i++) ASSERT_EQ(LevelRow(levels, i)[0], uint8_t(i));
    ReleaseLevelBands(&levels);
    EXPECT_EQ(levels.bands, nullptr);
}

}  // namespace
