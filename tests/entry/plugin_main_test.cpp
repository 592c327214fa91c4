// PluginMain's own work: globals through the data slot, the per-call refresh, the
// Premiere correction, Fireworks' locked handle and the selector dispatch.
#include <gtest/gtest.h>

#include "host/handles.h"
#include "entry/plugin_main.h"
#include "fake_host.h"
#include "params/tone_params.h"

namespace {

int gLocks, gUnlocks;
uint8_t gFireworksBlock[sizeof(FilterGlobals)];
void* gFireworksHandle[1] = {gFireworksBlock};
Handle HOSTCALL FwNew(int32_t) { return reinterpret_cast<Handle>(gFireworksHandle); }
void HOSTCALL FwDispose(Handle) {}
int32_t HOSTCALL FwSize(Handle) { return int32_t(sizeof gFireworksBlock); }
OSErr HOSTCALL FwSetSize(Handle, int32_t) { return noErr; }
Ptr HOSTCALL FwLock(Handle, Boolean) { ++gLocks; return gFireworksBlock; }
void HOSTCALL FwUnlock(Handle) { ++gUnlocks; }

class PluginMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitFakeHost(&host, 20, 30, 3);
        gHostKind = hostOther;
    }
    void TearDown() override {
        gHostKind = hostOther;
        if (host.record.parameters) {
            // Parameters belong to the host; this host gives them back.
            DisposeOwnHandle(host.record.parameters);
        }
        if (slot && !fireworks) free(reinterpret_cast<void*>(slot));
    }
    void Call(int16_t selector) { PluginMain(selector, &host.record, &slot, &result); }

    FakeHost host;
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
    memset(gFireworksBlock, 0, sizeof gFireworksBlock);
    gLocks = gUnlocks = 0;
    HandleProcs suite = {1, 8, FwNew, FwDispose, FwSize, FwSetSize, FwLock, FwUnlock,
                         nullptr, nullptr};
    host.record.handleProcs = &suite;
    Call(filterSelectorPrepare);
    EXPECT_EQ(slot, reinterpret_cast<intptr_t>(gFireworksHandle));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(gLocks, 1);
    EXPECT_EQ(gUnlocks, 1);
    Call(filterSelectorFinish);
    Call(7);
    EXPECT_EQ(result, filterBadParameters);
    EXPECT_EQ(gLocks, 3);
    EXPECT_EQ(gUnlocks, 3);
    EXPECT_NE(Handle(host.record.parameters), nullptr);
}

TEST_F(PluginMainTest, FireworksWithoutUsableSuiteKeepsGlobalsInOwnHandle) {
    fireworks = true;
    gHostKind = hostFireworks;
    HandleProcs suite = {2, 8, FwNew, FwDispose, FwSize, FwSetSize, FwLock, FwUnlock,
                         nullptr, nullptr};
    host.record.handleProcs = &suite;
    gLocks = 0;
    Call(filterSelectorPrepare);
    ASSERT_NE(slot, 0);
    EXPECT_NE(slot, reinterpret_cast<intptr_t>(gFireworksHandle));
    EXPECT_EQ(gLocks, 0);
    EXPECT_EQ(memcmp(reinterpret_cast<uint8_t*>(slot) + sizeof(void*), "OTOF", 4), 0);
    FilterGlobals* g = *reinterpret_cast<FilterGlobals**>(slot);
    Call(filterSelectorPrepare);
    EXPECT_EQ(*reinterpret_cast<FilterGlobals**>(slot), g);
    EXPECT_EQ(g->filterRecord, &host.record);
    DisposeOwnHandle(reinterpret_cast<Handle>(slot));
}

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
