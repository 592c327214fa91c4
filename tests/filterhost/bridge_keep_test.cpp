// What --like-gimp-bridge keeps between runs and hands back: the slot as a 32-bit
// integer, the parameter handle's bytes read as the bridge reads each kind of handle,
// the file, and the moveable block of the repeat.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "bridge_keep.h"
#include "handle_suite.h"
#include "moveable_block.h"

namespace {

const std::vector<uint8_t> kTenBytes = {25, 0, 3, 0, 0xD8, 0xFF, 0x3C, 0, 1, 0};

TEST(BridgeKeep, AHostHandleGivesItsData) {
    Handle handle = NewHostHandle(int32_t(kTenBytes.size()));
    memcpy(HostHandleData(handle), kTenBytes.data(), kTenBytes.size());
    PluginKeep keep;
    keep.data = 0x1234;
    keep.parameters = handle;
    const BridgeKeep kept = BridgeKeepOfRun(keep, 0);
    EXPECT_EQ(kept.slot, 0x1234);
    EXPECT_TRUE(kept.haveParameters);
    EXPECT_EQ(kept.parameterBytes, kTenBytes);
    DisposeHostHandle(handle);
}

TEST(BridgeKeep, AnotherHandleGoesThroughTheGlobalHeap) {
    Handle block = NewMoveableBlock(kTenBytes);
    PluginKeep keep;
    keep.parameters = block;
    BridgeKeep kept = BridgeKeepOfRun(keep, 0);
    EXPECT_TRUE(kept.haveParameters);
    EXPECT_EQ(kept.parameterBytes, kTenBytes);
    FreeMoveableBlock(block);

    // A value the heap knows as no block (the module's own kind of handle here, in the
    // native build): the bridge keeps no bytes.
    uint8_t data[10] = {};
    uint8_t* master[2] = {data, nullptr};
    keep.parameters = reinterpret_cast<Handle>(master);
    kept = BridgeKeepOfRun(keep, 0);
    EXPECT_FALSE(kept.haveParameters);
    EXPECT_TRUE(kept.parameterBytes.empty());
}

TEST(BridgeKeep, AMasterPointerReadGivesTheBytesItPointsTo) {
    std::vector<uint8_t> data = kTenBytes;
    data.push_back(0xEE);  // past the ten bytes asked for
    uint8_t* master[2] = {data.data(), nullptr};
    PluginKeep keep;
    keep.parameters = reinterpret_cast<Handle>(master);
    const BridgeKeep kept = BridgeKeepOfRun(keep, 10);
    EXPECT_TRUE(kept.haveParameters);
    EXPECT_EQ(kept.parameterBytes, kTenBytes);
}

TEST(BridgeKeep, TheSlotKeepsOnlyItsLow32Bits) {
    PluginKeep keep;
    keep.data = intptr_t(uintptr_t(0x89ABCDEFu));
    EXPECT_EQ(uint32_t(BridgeKeepOfRun(keep, 0).slot), 0x89ABCDEFu);
    keep.data = -5;
    EXPECT_EQ(BridgeKeepOfRun(keep, 0).slot, -5);
}

TEST(BridgeKeep, TheFileRoundTripsAndTheRepeatGetsAMoveableBlock) {
    BridgeKeep kept;
    kept.slot = -123456;
    kept.haveParameters = true;
    kept.parameterBytes = kTenBytes;
    const std::string text = BridgeKeepText(kept);
    EXPECT_EQ(text, "slot -123456\nparameters 19000300d8ff3c000100\n");
    BridgeKeep read;
    std::string error;
    ASSERT_TRUE(ParseBridgeKeep(text, &read, &error)) << error;
    EXPECT_EQ(read.slot, kept.slot);
    EXPECT_EQ(read.parameterBytes, kTenBytes);

    PluginKeep keep;
    ASSERT_TRUE(HandBackBridgeKeep(read, &keep));
    EXPECT_EQ(keep.data, intptr_t(-123456));
    ASSERT_NE(keep.parameters, nullptr);
    EXPECT_FALSE(IsHostHandle(keep.parameters));
    std::vector<uint8_t> inBlock;
    ASSERT_TRUE(MoveableBlockBytes(keep.parameters, &inBlock));
    EXPECT_EQ(inBlock, kTenBytes);
    FreeMoveableBlock(keep.parameters);
}

TEST(BridgeKeep, NoParametersGiveANullHandle) {
    BridgeKeep kept;
    kept.slot = 77;
    const std::string text = BridgeKeepText(kept);
    EXPECT_EQ(text, "slot 77\nparameters none\n");
    BridgeKeep read;
    std::string error;
    ASSERT_TRUE(ParseBridgeKeep(text, &read, &error)) << error;
    EXPECT_FALSE(read.haveParameters);
    PluginKeep keep;
    ASSERT_TRUE(HandBackBridgeKeep(read, &keep));
    EXPECT_EQ(keep.data, 77);
    EXPECT_EQ(keep.parameters, nullptr);
}

TEST(BridgeKeep, DamagedFilesAreRefused) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"slot 1\n", "no parameters line"},
        {"parameters none\n", "no slot line"},
        {"slot x\nparameters none\n", "bad line \"slot x\""},
        {"slot 99999999999\nparameters none\n", "bad line \"slot 99999999999\""},
        {"slot 1\nparameters abc\n", "bad line \"parameters abc\""},
        {"slot 1\nparameters zz\n", "bad line \"parameters zz\""},
        {"slot 1\nparameters none\nmore\n", "bad line \"more\""},
    };
    for (const auto& c : cases) {
        BridgeKeep read;
        std::string error;
        EXPECT_FALSE(ParseBridgeKeep(c.text, &read, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace
