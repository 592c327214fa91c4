// PluginMain's own work: globals through the data slot, the per-call refresh, the
// Premiere correction, Fireworks' locked handle and the selector dispatch, called from
// filterhost's suites (entry_host.h); Fireworks' handles are the host's, counted.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "counted_handle_suite.h"
#include "entry/host_kind.h"
#include "entry/plugin_main.h"
#include "entry_host.h"
#include "host/handles.h"
#include "host/own_globals.h"
#include "params/tone_params.h"

namespace {

class PluginMainTest : public ::testing::Test {
protected:
    void SetUp() override { gHostKind = hostOther; }
    void TearDown() override {
        gHostKind = hostOther;
        if (host.record.parameters) {
            // Parameters belong to the host; this host gives them back.
            DisposeOwnHandle(host.record.parameters);
        }
        // Fireworks' globals are in a handle of the host's suite, the others in a block.
        const Handle kept = reinterpret_cast<Handle>(slot);
        if (fireworks && IsHostHandle(kept)) DisposeHostHandle(kept);
        if (slot && !fireworks) free(reinterpret_cast<void*>(slot));
    }
    void Call(int16_t selector) { PluginMain(selector, &host.record, &slot, &result); }

    EntryHost host{ScatteredPicture(20, 30, 3)};
    intptr_t slot = 0;
    int16_t result = -1;
    bool fireworks = false;
};

TEST_F(PluginMainTest, AboutTouchesNeitherSlotNorRecord) {
    AboutRecord about = {};
    PluginMain(filterSelectorAbout, &about, &slot, &result);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(result, 0);
}

TEST_F(PluginMainTest, FirstCallCreatesGlobalsAndSetsUpParameters) {
    Call(filterSelectorPrepare);
    ASSERT_NE(slot, 0);
    EXPECT_EQ(result, 0);
    FilterGlobals* g = reinterpret_cast<FilterGlobals*>(slot);
    EXPECT_EQ(g->filterRecord, &host.record);
    EXPECT_EQ(g->result, &result);
    ToneParams* params = ParamsOfHandle(host.record.parameters);
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->scale, 1);
    EXPECT_EQ(params->coarseness, 0);
}

TEST_F(PluginMainTest, LaterCallsReuseTheGlobalsWithoutSetUp) {
    Call(filterSelectorPrepare);
    intptr_t first = slot;
    Handle parameters = host.record.parameters;
    host.record.parameters = nullptr;  // a set-up would make a new block
    int16_t otherResult = 9;
    PluginMain(filterSelectorPrepare, &host.record, &slot, &otherResult);
    EXPECT_EQ(slot, first);
    // Compared as a copy: on 64-bit targets the packed record's pointers are not
    // 8-byte aligned, so no reference may bind to them.
    EXPECT_EQ(Handle(host.record.parameters), nullptr);
    EXPECT_EQ(reinterpret_cast<FilterGlobals*>(slot)->result, &otherResult);
    EXPECT_EQ(otherResult, 0);
    host.record.parameters = parameters;
}

TEST_F(PluginMainTest, SelectorsOutsideTheRangeAreBadParameters) {
    for (int16_t selector : {int16_t(6), int16_t(-1), int16_t(32767), int16_t(-32768)}) {
        host.record.bufferSpace = 77;
        Call(selector);
        EXPECT_EQ(result, filterBadParameters) << selector;
        EXPECT_EQ(host.record.bufferSpace, 77) << "no handler ran for " << selector;
    }
}

TEST_F(PluginMainTest, PremiereSeesWholeSizeEqualToImageSize) {
    gHostKind = hostPremiere;
    for (int16_t selector : {int16_t(filterSelectorPrepare), int16_t(6)}) {
        host.record.wholeSize = {3, 4};
        Call(selector);
        EXPECT_EQ(host.record.wholeSize.v, 20);
        EXPECT_EQ(host.record.wholeSize.h, 30);
    }
    gHostKind = hostPhotoshop;
    host.record.wholeSize = {3, 4};
    Call(filterSelectorPrepare);
    EXPECT_EQ(host.record.wholeSize.v, 3);
}

TEST_F(PluginMainTest, FireworksLocksItsHandleForEachCall) {
    fireworks = true;
    gHostKind = hostFireworks;
    HandleProcs suite = CountedHandleSuite();
    host.record.handleProcs = &suite;
    Call(filterSelectorPrepare);
    ASSERT_EQ(gHandleCalls.made.size(), 1u);
    EXPECT_EQ(slot, reinterpret_cast<intptr_t>(gHandleCalls.made[0]));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(gHandleCalls.lockCalls, 1);
    EXPECT_EQ(gHandleCalls.unlockCalls, 1);
    Call(filterSelectorFinish);
    Call(7);
    EXPECT_EQ(result, filterBadParameters);
    EXPECT_EQ(gHandleCalls.lockCalls, 3);
    EXPECT_EQ(gHandleCalls.unlockCalls, 3);
    EXPECT_EQ(gHandleCalls.newCalls, 1);
    EXPECT_NE(Handle(host.record.parameters), nullptr);
}

TEST_F(PluginMainTest, FireworksWithoutUsableSuiteKeepsGlobalsInOwnHandle) {
    fireworks = true;
    gHostKind = hostFireworks;
    HandleProcs suite = CountedHandleSuite(2);
    host.record.handleProcs = &suite;
    Call(filterSelectorPrepare);
    ASSERT_NE(slot, 0);
    EXPECT_FALSE(IsHostHandle(reinterpret_cast<Handle>(slot)));
    EXPECT_EQ(gHandleCalls.newCalls, 0);
    EXPECT_EQ(gHandleCalls.lockCalls, 0);
    EXPECT_EQ(memcmp(reinterpret_cast<uint8_t*>(slot) + sizeof(void*), "OTOF", 4), 0);
    FilterGlobals* g = *reinterpret_cast<FilterGlobals**>(slot);
    Call(filterSelectorPrepare);
    EXPECT_EQ(*reinterpret_cast<FilterGlobals**>(slot), g);
    EXPECT_EQ(g->filterRecord, &host.record);
    DisposeOwnHandle(reinterpret_cast<Handle>(slot));
    slot = 0;
}

// Where the globals cannot be had, the call ends at once with -108: no handler
// runs, nothing is unlocked and the slot keeps what it held.
struct NoGlobalsCase {
    const char* what;
    int32_t hostKind;
    int16_t suiteVersion;  // 0: no suite; 2: an unusable one
    bool refuseNew, refuseLock, slotHoldsHandle;
};

class PluginMainWithoutGlobals : public PluginMainTest,
                                 public ::testing::WithParamInterface<NoGlobalsCase> {};

TEST_P(PluginMainWithoutGlobals, EndsTheCallWithMemFullAndRunsNoHandler) {
    const NoGlobalsCase& c = GetParam();
    fireworks = c.hostKind == hostFireworks;
    gHostKind = c.hostKind;
    HandleProcs suite = CountedHandleSuite(c.suiteVersion);
    gHandleCalls.refuseNew = c.refuseNew;
    gHandleCalls.refuseLock = c.refuseLock;
    host.record.handleProcs = c.suiteVersion ? &suite : nullptr;
    // A handle of the host's kept from an earlier call.
    const Handle kept = c.slotHoldsHandle ? NewHostHandle(int32_t(sizeof(FilterGlobals)))
                                          : nullptr;
    const intptr_t before = reinterpret_cast<intptr_t>(kept);
    // A kept handle is one the module made in this process, as an earlier call would.
    if (c.slotHoldsHandle) RememberOwnSlotValue(before);
    slot = before;
    host.record.bufferSpace = 77;
    {
        BlockHeapRefusal refusal(0);
        Call(filterSelectorPrepare);
    }
    EXPECT_EQ(result, memFullErr);
    EXPECT_EQ(slot, before);
    EXPECT_EQ(host.record.bufferSpace, 77) << "a handler ran";
    EXPECT_EQ(Handle(host.record.parameters), nullptr);
    EXPECT_EQ(gHandleCalls.unlockCalls, 0);
    // A new handle that could not be locked is given back to the host.
    EXPECT_EQ(gHandleCalls.disposeCalls, c.refuseLock && !c.slotHoldsHandle ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, PluginMainWithoutGlobals,
    ::testing::Values(
        NoGlobalsCase{"OrdinaryHostWithoutABlock", hostOther, 0, false, false, false},
        NoGlobalsCase{"FireworksSuiteMakesNoHandle", hostFireworks, 1, true, false, false},
        NoGlobalsCase{"FireworksOwnHandleWithoutMemory", hostFireworks, 2, false, false, false},
        NoGlobalsCase{"FireworksNewHandleCannotBeLocked", hostFireworks, 1, false, true, false},
        NoGlobalsCase{"FireworksKeptHandleCannotBeLocked", hostFireworks, 1, false, true, true}),
    [](const ::testing::TestParamInfo<NoGlobalsCase>& param) {
        return std::string(param.param.what);
    });

// Globals made, but not the parameter block of their set-up: an ordinary host's call
// goes on as if nothing had failed (Parameters and Start report it when they make
// the block), while Fireworks' set-up runs after the result was cleared, so its -108
// stands for the call.
struct CreationCase {
    const char* what;
    int32_t hostKind;
    int granted;  // blocks of the module's heap that can be had
    int16_t result;
};

class PluginMainCreation : public PluginMainTest,
                           public ::testing::WithParamInterface<CreationCase> {};

TEST_P(PluginMainCreation, ReportsTheParameterBlockAsTheHostKindDoes) {
    const CreationCase& c = GetParam();
    fireworks = c.hostKind == hostFireworks;
    gHostKind = c.hostKind;
    HandleProcs suite = CountedHandleSuite(1);
    host.record.handleProcs = &suite;
    host.record.bufferSpace = 77;
    {
        BlockHeapRefusal refusal(c.granted);
        Call(filterSelectorPrepare);
    }
    EXPECT_EQ(result, c.result);
    EXPECT_NE(slot, 0) << "the globals were made";
    EXPECT_EQ(Handle(host.record.parameters), nullptr);
    EXPECT_EQ(host.record.bufferSpace, 0) << "Prepare did not run";
    EXPECT_EQ(gHandleCalls.unlockCalls, fireworks ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Hosts, PluginMainCreation,
                         ::testing::Values(CreationCase{"OrdinaryHost", hostOther, 1, noErr},
                                           CreationCase{"Fireworks", hostFireworks, 0,
                                                        memFullErr}),
                         [](const ::testing::TestParamInfo<CreationCase>& param) {
                             return std::string(param.param.what);
                         });

TEST(HostKindFromPath, MatchesWholeFileNamesCaseSensitively) {
    struct Case {
        const char* path;
        int32_t kind;
    };
    const Case cases[] = {
        {"C:\\Program Files\\Adobe\\Photoshp.exe", hostPhotoshop},
        {"Photoshp.exe", hostPhotoshop},
        {"C:\\x\\photoshp.exe", hostOther},
        {"C:\\x\\PHOTOSHP.EXE", hostOther},
        {"C:\\x\\Photoshop.exe", hostOther},
        {"C:\\x\\Photoshp.exe.bak", hostOther},
        {"C:\\x\\MyPhotoshp.exe", hostOther},
        {"D:\\video\\tools\\premiere.exe", hostPremiere},
        {"\\\\server\\share\\premiere.exe", hostPremiere},
        {"C:/x/premiere.exe", hostOther},  // only backslashes separate
        {"C:\\AE\\AfterFX.exe", hostAfterEffects},
        {"C:\\FW\\Fireworks.exe", hostFireworks},
        {"C:\\x\\", hostOther},
        {"", hostOther},
        {nullptr, hostOther},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HostKindFromPath(c.path), c.kind) << (c.path ? c.path : "(null)");
    }
}

}  // namespace
