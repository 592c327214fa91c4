// The module's handle services over filterhost's handle suite (counted) and without
// one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "counted_handle_suite.h"
#include "host/handles.h"
#include "memory/block_heap.h"
#include "scoped_seam.h"

namespace {

// Checks the module's handle services along their two routes: calls served by the host's suite,
// which counted routines record in gHandleCalls, and calls with a null or unusable suite, which
// the module serves with its own tagged master block and data block. The later tests go one level
// up, to FindOrCreateGlobals, which keeps the globals' handle in the host's slot and locks it
// again on a later call. The tests share file-level state: the fixture resets the suite's
// counters, while the release log and the initialiser's records are set by the tests that use
// them.
class Handles : public ::testing::Test {
protected:
    // Replacing the whole record lets tests expect exact counts and take made[0] as their own
    // first handle, and keeps a refuseLock set by one test from reaching the next.
    void SetUp() override { gHandleCalls = HandleCalls(); }
};

TEST_F(Handles, SuiteUsabilityFollowsVersionCountAndRoutines) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*change)(HandleProcs*);
        bool usable;
    };
    // Each case changes a single field of a complete suite, so a failure points at one check. The
    // count has its limit between 6 and 7; -1 passes because, read unsigned, it is far above 7.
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
        // A copy for each case, so a change neither touches the host's suite nor carries over into
        // the next case.
        HandleProcs suite = *HostHandleProcs(1);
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
    // Read before the first lock, so the later comparisons also show that locking and unlocking
    // leave the master block's pointer alone.
    void* first = *reinterpret_cast<void**>(h);
    EXPECT_EQ(LockHandle(nullptr, h, true), first);
    UnlockHandle(nullptr, h);
    EXPECT_EQ(LockHandle(nullptr, h, false), first);
    EXPECT_EQ(*reinterpret_cast<void**>(h), first);
    DisposeHandle(nullptr, h);
}

// Counts the module's releases of blocks, and frees only blocks it handed out, so
// that a release of anything else is counted rather than crashing the test.
struct ReleaseLog {
    std::set<void*> handedOut;
    int releases;
};
ReleaseLog gReleases;
void* LoggedAllocate(size_t bytes) {
    void* block = malloc(bytes);
    if (block) gReleases.handedOut.insert(block);
    return block;
}
// The count goes up before the lookup, so a null, foreign or repeated release shows in the total
// although nothing is freed. Erasing the entry is what makes a second release of the same block
// harmless here.
void LoggedRelease(void* block) {
    ++gReleases.releases;
    if (gReleases.handedOut.erase(block)) free(block);
}

TEST_F(Handles, DisposalWithoutASuiteFreesOnlyTheModulesOwnHandles) {
    gReleases = ReleaseLog();
    int releasesOfOthers = 0;
    {
        // The hooks are in place only inside this block; the expectations after it read the log
        // alone.
        const ScopedSeam heap(&gBlockHeapHooks, BlockHeapHooks{LoggedAllocate, LoggedRelease});
        DisposeOwnHandle(nullptr);
        DisposeHandle(nullptr, nullptr);
        // A host's handle of another format (its descriptors can reach here): its memory
        // is not the module's to free.
        struct HostHandle {
            // Laid out like an own handle, data pointer first and four bytes straight after it, so
            // the differing tag is what tells the two apart.
            void* data;
            uint8_t format[4];
        };
        uint8_t hostData[8] = {};
        HostHandle foreign = {hostData, {'H', 'O', 'S', 'T'}};
        DisposeHandle(nullptr, reinterpret_cast<Handle>(&foreign));
        // Taken before the own handle is disposed of, so that its two releases, master and data,
        // are not mixed with those of the null and foreign handles.
        releasesOfOthers = gReleases.releases;
        // An own handle gives back both of its blocks.
        DisposeHandle(nullptr, NewHandle(nullptr, 8));
    }
    EXPECT_EQ(releasesOfOthers, 0);
    EXPECT_EQ(gReleases.releases, 2);
    EXPECT_TRUE(gReleases.handedOut.empty());
}

TEST_F(Handles, UsableSuiteServesEveryOperation) {
    HandleProcs suite = CountedHandleSuite();
    Handle h = NewHandle(&suite, 8);
    ASSERT_TRUE(IsHostHandle(h));
    EXPECT_EQ(HostHandleSize(h), 8);
    EXPECT_EQ(LockHandle(&suite, h, true), reinterpret_cast<Ptr>(HostHandleData(h)));
    UnlockHandle(&suite, h);
    DisposeHandle(&suite, h);
    EXPECT_FALSE(IsHostHandle(h));
    EXPECT_EQ(gHandleCalls.newCalls, 1);
    EXPECT_EQ(gHandleCalls.lockCalls, 1);
    EXPECT_EQ(gHandleCalls.unlockCalls, 1);
    EXPECT_EQ(gHandleCalls.disposeCalls, 1);
}

TEST_F(Handles, UnusableSuiteFallsBackToOwnHandles) {
    HandleProcs suite = CountedHandleSuite(2);
    Handle h = NewHandle(&suite, 8);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(IsHostHandle(h));
    EXPECT_EQ(LockHandle(&suite, h, true), *reinterpret_cast<Ptr*>(h));
    DisposeHandle(&suite, h);
    // The counts only go up, so a zero sum means that none of the three routines was called,
    // although the suite was passed each time.
    EXPECT_EQ(gHandleCalls.newCalls + gHandleCalls.lockCalls + gHandleCalls.disposeCalls, 0);
}

// Records what the initialiser saw when it ran.
int gInitCalls;
int16_t gResultSeenByInit;
intptr_t gSlotSeenByInit;
// The initialiser receives only the globals, so the test passes it the slot's address through this
// variable, which must be set before FindOrCreateGlobals runs.
intptr_t* gSlotUnderTest;
void RecordingInit(FilterGlobals* globals) {
    ++gInitCalls;
    // Reads through the globals, so their result pointer has to be filled in before the
    // initialiser is called.
    gResultSeenByInit = *globals->result;
    gSlotSeenByInit = *gSlotUnderTest;
}

TEST_F(Handles, GlobalsAreCreatedThroughTheSuiteAndStoredAfterTheInitialiser) {
    HandleProcs suite = CountedHandleSuite();
    FilterRecord record = {};
    intptr_t slot = 0;
    // Starts non-zero so that the 0 the initialiser records proves the result was cleared before
    // it ran, not merely by the time the call returned.
    int16_t result = -5;
    gInitCalls = 0;
    gSlotUnderTest = &slot;
    FilterGlobals* g = FindOrCreateGlobals(&result, &record, &suite, sizeof(FilterGlobals),
                                           &slot, RecordingInit);
    ASSERT_EQ(gHandleCalls.made.size(), 1u);
    const Handle made = gHandleCalls.made[0];
    EXPECT_EQ(HostHandleSize(made), int32_t(sizeof(FilterGlobals)));
    ASSERT_EQ(static_cast<void*>(g), static_cast<void*>(HostHandleData(made)));
    EXPECT_EQ(gInitCalls, 1);
    EXPECT_EQ(gResultSeenByInit, 0);
    EXPECT_EQ(gSlotSeenByInit, 0);
    // The slot keeps the handle, not the address of the globals, which is why a later call has to
    // lock it to reach them.
    EXPECT_EQ(slot, reinterpret_cast<intptr_t>(made));
    EXPECT_EQ(g->result, &result);
    EXPECT_EQ(g->filterRecord, &record);

    // A second call finds the handle and locks it again; no new initialisation.
    FilterRecord second = {};
    // A new result and record, as a host may pass on its next call: the globals stay at the same
    // address but must point at the current call's variables.
    int16_t result2 = -7;
    FilterGlobals* again = FindOrCreateGlobals(&result2, &second, &suite, sizeof(FilterGlobals),
                                               &slot, RecordingInit);
    EXPECT_EQ(again, g);
    EXPECT_EQ(gInitCalls, 1);
    EXPECT_EQ(result2, 0);
    EXPECT_EQ(again->filterRecord, &second);
    EXPECT_EQ(gHandleCalls.lockCalls, 2);
    EXPECT_EQ(gHandleCalls.newCalls, 1);
    DisposeHostHandle(made);
}

TEST_F(Handles, FailedLocksLeaveTheSlotAsItWas) {
    HandleProcs suite = CountedHandleSuite();
    FilterRecord record = {};
    int16_t result = 0;
    gHandleCalls.refuseLock = true;
    intptr_t empty = 0;
    gSlotUnderTest = &empty;
    // With the lock refused there is no address for the globals, so the new handle must be
    // disposed of and the slot stay 0; otherwise the handle would leak or a later call would find
    // it uninitialised.
    EXPECT_EQ(FindOrCreateGlobals(&result, &record, &suite, 64, &empty, RecordingInit), nullptr);
    EXPECT_EQ(empty, 0);
    EXPECT_EQ(gHandleCalls.disposeCalls, 1);
    // The handle made for the globals went back to the host.
    ASSERT_EQ(gHandleCalls.made.size(), 1u);
    EXPECT_EQ(gHandleCalls.disposed, gHandleCalls.made);
    EXPECT_FALSE(IsHostHandle(gHandleCalls.made[0]));

    const Handle earlier = NewHostHandle(64);
    intptr_t kept = reinterpret_cast<intptr_t>(earlier);
    // A handle already in the slot is treated differently from a new one: when its lock fails the
    // call returns null but keeps the handle, so the earlier globals are not lost.
    EXPECT_EQ(FindOrCreateGlobals(&result, &record, &suite, 64, &kept, RecordingInit), nullptr);
    EXPECT_EQ(kept, reinterpret_cast<intptr_t>(earlier));
    DisposeHostHandle(earlier);
}

}  // namespace
