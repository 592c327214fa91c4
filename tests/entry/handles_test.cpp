#include <gtest/gtest.h>

#include <cstring>

#include "host/handles.h"

namespace {

// A host handle suite whose routines count their calls.
struct SuiteLog {
    int newCalls, disposeCalls, lockCalls, unlockCalls;
    bool failLock;
};
SuiteLog gLog;
uint8_t gHostBlock[256];
void* gHostHandle[1] = {gHostBlock};

Handle HOSTCALL LogNew(int32_t) { ++gLog.newCalls; return reinterpret_cast<Handle>(gHostHandle); }
void HOSTCALL LogDispose(Handle) { ++gLog.disposeCalls; }
int32_t HOSTCALL LogGetSize(Handle) { return int32_t(sizeof gHostBlock); }
OSErr HOSTCALL LogSetSize(Handle, int32_t) { return noErr; }
Ptr HOSTCALL LogLock(Handle h, Boolean) {
    ++gLog.lockCalls;
    return gLog.failLock ? nullptr : static_cast<Ptr>(*reinterpret_cast<void**>(h));
}
void HOSTCALL LogUnlock(Handle) { ++gLog.unlockCalls; }

HandleProcs UsableSuite() {
    HandleProcs s = {};
    s.handleProcsVersion = 1;
    s.numHandleProcs = 8;
    s.newProc = LogNew;
    s.disposeProc = LogDispose;
    s.getSizeProc = LogGetSize;
    s.setSizeProc = LogSetSize;
    s.lockProc = LogLock;
    s.unlockProc = LogUnlock;
    return s;
}

class Handles : public ::testing::Test {
protected:
    void SetUp() override { gLog = {}; }
};

TEST_F(Handles, SuiteUsabilityFollowsVersionCountAndRoutines) {
    struct Case {
        const char* what;
        void (*change)(HandleProcs*);
        bool usable;
    };
    const Case cases[] = {
        {"complete suite", [](HandleProcs*) {}, true},
        {"version 2", [](HandleProcs* s) { s->handleProcsVersion = 2; }, false},
        {"version 0", [](HandleProcs* s) { s->handleProcsVersion = 0; }, false},
        {"6 routines", [](HandleProcs* s) { s->numHandleProcs = 6; }, false},
        {"7 routines", [](HandleProcs* s) { s->numHandleProcs = 7; }, true},
        {"count read unsigned", [](HandleProcs* s) { s->numHandleProcs = -1; }, true},
        {"no newProc", [](HandleProcs* s) { s->newProc = nullptr; }, false},
        {"no disposeProc", [](HandleProcs* s) { s->disposeProc = nullptr; }, false},
        {"no getSizeProc", [](HandleProcs* s) { s->getSizeProc = nullptr; }, false},
        {"no setSizeProc", [](HandleProcs* s) { s->setSizeProc = nullptr; }, false},
        {"no lockProc (not tested)", [](HandleProcs* s) { s->lockProc = nullptr; }, true},
    };
    for (const Case& c : cases) {
        HandleProcs suite = UsableSuite();
        c.change(&suite);
        EXPECT_EQ(bool(HandleSuiteUsable(&suite)), c.usable) << c.what;
    }
    EXPECT_FALSE(HandleSuiteUsable(nullptr));
}

TEST_F(Handles, OwnHandleHasTaggedMasterBlockOverZeroedData) {
    Handle h = NewOwnHandle(10);
    ASSERT_NE(h, nullptr);
    const uint8_t* master = reinterpret_cast<const uint8_t*>(h);
    // The tag follows the data address (offset 4 in the 32-bit module, 8 in the 64-bit).
    EXPECT_EQ(memcmp(master + sizeof(void*), "OTOF", 4), 0);
    const uint8_t* data = *reinterpret_cast<uint8_t* const*>(h);
    ASSERT_NE(data, nullptr);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(data[i], 0) << i;
    DisposeOwnHandle(h);
}

TEST_F(Handles, LockingAnOwnHandleYieldsItsFirstFieldEveryTime) {
    Handle h = NewHandle(nullptr, 16);
    ASSERT_NE(h, nullptr);
    void* first = *reinterpret_cast<void**>(h);
    EXPECT_EQ(LockHandle(nullptr, h, true), first);
    UnlockHandle(nullptr, h);
    EXPECT_EQ(LockHandle(nullptr, h, false), first);
    EXPECT_EQ(*reinterpret_cast<void**>(h), first);
    DisposeHandle(nullptr, h);
}

TEST_F(Handles, DisposingNullOrForeignHandlesWithoutASuiteDoesNothing) {
    DisposeOwnHandle(nullptr);
    DisposeHandle(nullptr, nullptr);
    // A host's handle of another format: its memory is not the module's to free
    // (the sanitizer would report a bad free).
    struct HostHandle {
        void* data;
        uint8_t format[4];
    };
    uint8_t hostData[8] = {};
    HostHandle foreign = {hostData, {'H', 'O', 'S', 'T'}};
    DisposeHandle(nullptr, reinterpret_cast<Handle>(&foreign));
    EXPECT_EQ(foreign.data, hostData);
}

TEST_F(Handles, UsableSuiteServesEveryOperation) {
    HandleProcs suite = UsableSuite();
    Handle h = NewHandle(&suite, 8);
    EXPECT_EQ(h, reinterpret_cast<Handle>(gHostHandle));
    EXPECT_EQ(LockHandle(&suite, h, true), gHostBlock);
    UnlockHandle(&suite, h);
    DisposeHandle(&suite, h);
    EXPECT_EQ(gLog.newCalls, 1);
    EXPECT_EQ(gLog.lockCalls, 1);
    EXPECT_EQ(gLog.unlockCalls, 1);
    EXPECT_EQ(gLog.disposeCalls, 1);
}

TEST_F(Handles, UnusableSuiteFallsBackToOwnHandles) {
    HandleProcs suite = UsableSuite();
    suite.handleProcsVersion = 2;
    Handle h = NewHandle(&suite, 8);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(h, reinterpret_cast<Handle>(gHostHandle));
    EXPECT_EQ(LockHandle(&suite, h, true), *reinterpret_cast<Ptr*>(h));
    DisposeHandle(&suite, h);
    EXPECT_EQ(gLog.newCalls + gLog.lockCalls + gLog.disposeCalls, 0);
}

TEST_F(Handles, LockedBlockIsZeroFilled) {
    uint8_t* block = static_cast<uint8_t*>(NewLockedBlock(64));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(block[i], 0);
    EXPECT_EQ(NewLockedBlock(-1), nullptr);
    free(block);  // native blocks come from the C heap
}

TEST_F(Handles, SetHostRectStoresFieldsByName) {
    Rect r = {1, 2, 3, 4};
    EXPECT_TRUE(SetHostRect(&r, 10, 20, 30, 40));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 40);
    EXPECT_TRUE(SetHostRect(&r, 0, 0, 0, 0));
    EXPECT_EQ(r.top | r.left | r.bottom | r.right, 0);
    EXPECT_FALSE(SetHostRect(nullptr, 1, 1, 1, 1));
}

// Records what the initialiser saw when it ran.
int gInitCalls;
int16_t gResultSeenByInit;
intptr_t gSlotSeenByInit;
intptr_t* gSlotUnderTest;
void RecordingInit(FilterGlobals* globals) {
    ++gInitCalls;
    gResultSeenByInit = *globals->result;
    gSlotSeenByInit = *gSlotUnderTest;
}

TEST_F(Handles, GlobalsAreCreatedThroughTheSuiteAndStoredAfterTheInitialiser) {
    HandleProcs suite = UsableSuite();
    FilterRecord record = {};
    intptr_t slot = 0;
    int16_t result = -5;
    gInitCalls = 0;
    gSlotUnderTest = &slot;
    FilterGlobals* g = FindOrCreateGlobals(&result, &record, &suite, sizeof(FilterGlobals),
                                           &slot, RecordingInit);
    ASSERT_EQ(static_cast<void*>(g), static_cast<void*>(gHostBlock));
    EXPECT_EQ(gInitCalls, 1);
    EXPECT_EQ(gResultSeenByInit, 0);
    EXPECT_EQ(gSlotSeenByInit, 0);
    EXPECT_EQ(slot, reinterpret_cast<intptr_t>(gHostHandle));
    EXPECT_EQ(g->result, &result);
    EXPECT_EQ(g->filterRecord, &record);

    // A second call finds the handle and locks it again; no new initialisation.
    FilterRecord second = {};
    int16_t result2 = -7;
    FilterGlobals* again = FindOrCreateGlobals(&result2, &second, &suite, sizeof(FilterGlobals),
                                               &slot, RecordingInit);
    EXPECT_EQ(again, g);
    EXPECT_EQ(gInitCalls, 1);
    EXPECT_EQ(result2, 0);
    EXPECT_EQ(again->filterRecord, &second);
    EXPECT_EQ(gLog.lockCalls, 2);
}

TEST_F(Handles, FailedLocksLeaveTheSlotAsItWas) {
    HandleProcs suite = UsableSuite();
    FilterRecord record = {};
    int16_t result = 0;
    gLog.failLock = true;
    intptr_t empty = 0;
    gSlotUnderTest = &empty;
    EXPECT_EQ(FindOrCreateGlobals(&result, &record, &suite, 64, &empty, RecordingInit), nullptr);
    EXPECT_EQ(empty, 0);
    EXPECT_EQ(gLog.disposeCalls, 1);

    intptr_t kept = reinterpret_cast<intptr_t>(gHostHandle);
    EXPECT_EQ(FindOrCreateGlobals(&result, &record, &suite, 64, &kept, RecordingInit), nullptr);
    EXPECT_EQ(kept, reinterpret_cast<intptr_t>(gHostHandle));
}

}  // namespace
