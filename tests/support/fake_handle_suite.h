// A host's handle suite in miniature, for the native tests and fuzzers: new hands out
// one handle over a static block (room for the globals), every routine is counted,
// disposals are recorded but free nothing (the fake hosts' descriptors are not
// blocks), and making or locking a handle can be made to fail.
#ifndef KESTRANE_TESTS_FAKE_HANDLE_SUITE_H
#define KESTRANE_TESTS_FAKE_HANDLE_SUITE_H

#include <stdint.h>

#include <vector>

#include "host/filter_globals.h"

struct FakeHandleLog {
    int newCalls = 0;
    int disposeCalls = 0;
    int lockCalls = 0;
    int unlockCalls = 0;
    bool failNew = false;          // true: new answers null
    bool failLock = false;         // true: lock answers null
    std::vector<Handle> disposed;  // in the order of the calls
};

// The routines carry no context; one suite is in use at a time.
inline FakeHandleLog gFakeHandleLog;
inline uint8_t gFakeHandleBlock[512];
inline void* gFakeHandle[1] = {gFakeHandleBlock};
static_assert(sizeof gFakeHandleBlock >= sizeof(FilterGlobals), "room for the globals");

inline Handle HOSTCALL FakeNewHandle(int32_t) {
    ++gFakeHandleLog.newCalls;
    return gFakeHandleLog.failNew ? nullptr : reinterpret_cast<Handle>(gFakeHandle);
}
inline void HOSTCALL FakeDisposeHandle(Handle handle) {
    ++gFakeHandleLog.disposeCalls;
    gFakeHandleLog.disposed.push_back(handle);
}
inline int32_t HOSTCALL FakeGetHandleSize(Handle) { return int32_t(sizeof gFakeHandleBlock); }
inline OSErr HOSTCALL FakeSetHandleSize(Handle, int32_t) { return noErr; }
inline Ptr HOSTCALL FakeLockHandle(Handle handle, Boolean) {
    ++gFakeHandleLog.lockCalls;
    return gFakeHandleLog.failLock ? nullptr
                                   : static_cast<Ptr>(*reinterpret_cast<void**>(handle));
}
inline void HOSTCALL FakeUnlockHandle(Handle) { ++gFakeHandleLog.unlockCalls; }

// Version 1 with eight routines: a suite the module takes as usable.
inline HandleProcs FakeHandleSuite() {
    HandleProcs suite = {};
    suite.handleProcsVersion = 1;
    suite.numHandleProcs = 8;
    suite.newProc = FakeNewHandle;
    suite.disposeProc = FakeDisposeHandle;
    suite.getSizeProc = FakeGetHandleSize;
    suite.setSizeProc = FakeSetHandleSize;
    suite.lockProc = FakeLockHandle;
    suite.unlockProc = FakeUnlockHandle;
    return suite;
}

#endif
