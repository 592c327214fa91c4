// What a host that keeps the data slot and the parameters across processes hands
// back (GIMP's bridge on "Repeat"): a slot holding an address the module never made
// here, and a parameter handle of the host's own. Neither may be taken on trust.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "counted_handle_suite.h"
#include "entry/host_kind.h"
#include "host/handles.h"
#include "params/foreign_params.h"
#include "strip_host.h"

namespace {

struct StaleSlotCase {
    const char* what;
    int32_t hostKind;
    bool withSuite;  // the host's handle suite, for Fireworks' handle of globals
};

const StaleSlotCase kStaleSlots[] = {
    {"AnyHost", hostOther, false},
    {"Photoshop", hostPhotoshop, false},
    {"FireworksOwnHandle", hostFireworks, false},
    {"FireworksHostSuite", hostFireworks, true},
};

class StaleSlot : public ::testing::TestWithParam<StaleSlotCase> {
protected:
    void TearDown() override { gHostKind = hostOther; }
};

// A slot of garbage: a buffer of this process that the module never made. The run is
// a normal one, the buffer is neither read as globals nor written, and the slot then
// holds the module's own globals.
TEST_P(StaleSlot, GivesANormalRunWithNewGlobals) {
    const StaleSlotCase& c = GetParam();
    gHostKind = c.hostKind;
    HandleProcs suite = CountedHandleSuite();

    StripHost host;
    const VRect filter = {1, 3, 6, 40};
    SetUpStripHost(&host, 6, 40, filter, false);
    host.record.handleProcs = c.withSuite ? &suite : nullptr;
    uint8_t garbage[sizeof(FilterGlobals) + 64];
    memset(garbage, 0xCD, sizeof garbage);
    host.slot = reinterpret_cast<intptr_t>(garbage);

    ASSERT_TRUE(RunStripFilter(&host)) << host.result;
    EXPECT_NE(host.slot, reinterpret_cast<intptr_t>(garbage));
    EXPECT_NE(host.slot, 0);
    for (uint8_t b : garbage) ASSERT_EQ(b, 0xCD) << "the stale block was written";
    EXPECT_TRUE(host.output == EngineOutput(host, filter, DefaultToneParams()));

    // The slot the module filled is its own: a second run keeps it.
    const intptr_t own = host.slot;
    host.output = host.input;
    ASSERT_TRUE(RunStripFilter(&host));
    EXPECT_EQ(host.slot, own);
    EXPECT_TRUE(host.output == EngineOutput(host, filter, DefaultToneParams()));

    if (c.hostKind == hostFireworks) {
        // The slot holds the globals' handle: the host's, or the module's own.
        if (!c.withSuite) DisposeOwnHandle(reinterpret_cast<Handle>(host.slot));
        host.slot = 0;
    }
    ReleaseStripHost(&host);
}

INSTANTIATE_TEST_SUITE_P(Hosts, StaleSlot, ::testing::ValuesIn(kStaleSlots),
                         [](const ::testing::TestParamInfo<StaleSlotCase>& stale) {
                             return std::string(stale.param.what);
                         });

// A host's own handle: a master pointer to its data, with room behind it so that the
// module's look for its tag stays inside the block. The suite measures it.
struct ForeignHandle {
    void* data;
    uint8_t rest[16];
};
int32_t gForeignSize = 0;

int32_t HOSTCALL ForeignGetSize(Handle) { return gForeignSize; }

Ptr HOSTCALL ForeignLock(Handle handle, Boolean) {
    ++gHandleCalls.lockCalls;
    return static_cast<Ptr>(reinterpret_cast<ForeignHandle*>(handle)->data);
}

void HOSTCALL ForeignUnlock(Handle) { ++gHandleCalls.unlockCalls; }

// The host's real suite, but for the handle the host kept: its size and its block are
// the host's to say.
HandleProcs ForeignSuite() {
    HandleProcs suite = CountedHandleSuite();
    suite.getSizeProc = ForeignGetSize;
    suite.lockProc = ForeignLock;
    suite.unlockProc = ForeignUnlock;
    return suite;
}

void PutLe16(uint8_t* at, int value) {
    at[0] = uint8_t(value & 0xFF);
    at[1] = uint8_t((value >> 8) & 0xFF);
}

struct ForeignParamsCase {
    const char* what;
    int32_t size;         // what the host says the handle holds
    int values[5];        // the ten bytes, as five little-endian 16-bit values
    ToneParams expected;  // what the run uses
};

const ToneParams kDefaults = {0, 1, 0, 0, 0};

const ForeignParamsCase kForeignParams[] = {
    {"TenBytesAreTheBlock", 10, {30, 3, 12, -7, 1}, {30, 3, 12, -7, 1}},
    // Stored as the descriptor reader stores them: out-of-range values as they come
    // (the render clamps them), antialiasing from its low byte.
    {"OutOfRangeValuesAsTheyCome", 10, {300, 0, -2000, 1500, 0x0100}, {300, 0, -2000, 1500, 0}},
    {"AntialiasFromTheLowByte", 10, {-50, 2, 0, 0, 0x0101}, {-50, 2, 0, 0, 1}},
    {"EightBytesGiveTheDefaults", 8, {30, 3, 12, -7, 1}, kDefaults},
    {"TwelveBytesGiveTheDefaults", 12, {30, 3, 12, -7, 1}, kDefaults},
    {"EmptyGivesTheDefaults", 0, {30, 3, 12, -7, 1}, kDefaults},
};

class ForeignParameters : public ::testing::TestWithParam<ForeignParamsCase> {};

TEST_P(ForeignParameters, AreReadWhenTheyAreTheTenBytesOfABlock) {
    const ForeignParamsCase& c = GetParam();
    gHostKind = hostOther;
    HandleProcs suite = ForeignSuite();
    uint8_t block[12] = {};
    for (int i = 0; i < 5; ++i) PutLe16(block + 2 * i, c.values[i]);
    uint8_t before[sizeof block];
    memcpy(before, block, sizeof block);
    ForeignHandle foreign = {block, {}};
    gForeignSize = c.size;

    StripHost host;
    const VRect filter = {0, 0, 5, 50};
    SetUpStripHost(&host, 5, 50, filter, false);
    host.record.handleProcs = &suite;
    host.record.parameters = reinterpret_cast<Handle>(&foreign);

    ASSERT_TRUE(RunStripFilter(&host)) << host.result;
    ASSERT_TRUE(IsOwnHandle(host.record.parameters)) << "replaced by the module's own";
    const ToneParams* used = ParamsOfHandle(host.record.parameters);
    EXPECT_EQ(used->coarseness, c.expected.coarseness);
    EXPECT_EQ(used->scale, c.expected.scale);
    EXPECT_EQ(used->xOffset, c.expected.xOffset);
    EXPECT_EQ(used->yOffset, c.expected.yOffset);
    EXPECT_EQ(used->antialias, c.expected.antialias);
    EXPECT_TRUE(host.output == EngineOutput(host, filter, ClampedParams(c.expected)));
    // The host's handle is the host's: read, never written nor disposed.
    EXPECT_EQ(memcmp(block, before, sizeof block), 0);
    EXPECT_EQ(gHandleCalls.disposeCalls, 0);
    EXPECT_EQ(gHandleCalls.lockCalls, c.size == 10 ? 1 : 0);
    EXPECT_EQ(gHandleCalls.unlockCalls, gHandleCalls.lockCalls);
    ReleaseStripHost(&host);
}

INSTANTIATE_TEST_SUITE_P(Handles, ForeignParameters, ::testing::ValuesIn(kForeignParams),
                         [](const ::testing::TestParamInfo<ForeignParamsCase>& handle) {
                             return std::string(handle.param.what);
                         });

// Without a suite there is no way to measure a host's handle: the defaults.
TEST(ForeignParametersWithoutSuite, GiveTheDefaults) {
    gHostKind = hostOther;
    uint8_t block[12] = {30, 0, 3, 0, 12, 0, 0xF9, 0xFF, 1, 0};
    ForeignHandle foreign = {block, {}};
    StripHost host;
    SetUpStripHost(&host, 5, 50, VRect{0, 0, 5, 50}, false);
    host.record.parameters = reinterpret_cast<Handle>(&foreign);
    ASSERT_TRUE(RunStripFilter(&host));
    ASSERT_TRUE(IsOwnHandle(host.record.parameters));
    const ToneParams* used = ParamsOfHandle(host.record.parameters);
    EXPECT_EQ(used->scale, 1);
    EXPECT_EQ(used->coarseness, 0);
    ReleaseStripHost(&host);
}

// The module's own handle from an earlier run is used as it is, not copied.
TEST(OwnParameters, AreUsedAsTheyAre) {
    gHostKind = hostOther;
    StripHost host;
    SetUpStripHost(&host, 5, 50, VRect{0, 0, 5, 50}, false);
    Handle own = NewOwnHandle(int32_t(sizeof(ToneParams)));
    ASSERT_NE(own, nullptr);
    *ParamsOfHandle(own) = ToneParams{20, 4, 1, 2, 0};
    host.record.parameters = own;
    ASSERT_TRUE(RunStripFilter(&host));
    EXPECT_EQ(Handle(host.record.parameters), own);
    EXPECT_EQ(ParamsOfHandle(own)->scale, 4);
    ReleaseStripHost(&host);
}

}  // namespace
