// filterhost's handle suite (frontends/filterhost/suites/handle_suite.h) with the module's calls
// counted, for the tests that look at how the module uses a host's handles: every
// routine passes the call on to the real one, and making or locking a handle can be
// refused, as a host short of memory does. Links filterhost_portable. The routines
// carry no context: one log at a time.
#ifndef KESTRANE_TESTS_COUNTED_HANDLE_SUITE_H
#define KESTRANE_TESTS_COUNTED_HANDLE_SUITE_H

#include <vector>

#include "handle_suite.h"

struct HandleCalls {
    int newCalls = 0;
    int disposeCalls = 0;
    int lockCalls = 0;
    int unlockCalls = 0;
    bool refuseNew = false;        // true: new answers null
    bool refuseLock = false;       // true: lock answers null
    std::vector<Handle> made;      // what new handed out, in order
    std::vector<Handle> disposed;  // in the order of the calls
};
inline HandleCalls gHandleCalls;

// The host's own routines, version 1.
inline const HandleProcs& RealHandleRoutines() {
    static const HandleProcs real = *HostHandleProcs(1);
    return real;
}

inline Handle HOSTCALL CountedNewHandle(int32_t size) {
    ++gHandleCalls.newCalls;
    if (gHandleCalls.refuseNew) return nullptr;
    const Handle made = RealHandleRoutines().newProc(size);
    gHandleCalls.made.push_back(made);
    return made;
}
inline void HOSTCALL CountedDisposeHandle(Handle handle) {
    ++gHandleCalls.disposeCalls;
    gHandleCalls.disposed.push_back(handle);
    RealHandleRoutines().disposeProc(handle);
}
inline Ptr HOSTCALL CountedLockHandle(Handle handle, Boolean moveHigh) {
    ++gHandleCalls.lockCalls;
    return gHandleCalls.refuseLock ? nullptr : RealHandleRoutines().lockProc(handle, moveHigh);
}
inline void HOSTCALL CountedUnlockHandle(Handle handle) {
    ++gHandleCalls.unlockCalls;
    RealHandleRoutines().unlockProc(handle);
}

// The suite as the host announces it in that version (1: the one the module takes as
// usable), counted; the log starts empty.
inline HandleProcs CountedHandleSuite(int16_t version = 1) {
    gHandleCalls = HandleCalls();
    HandleProcs suite = RealHandleRoutines();
    suite.handleProcsVersion = version;
    suite.newProc = CountedNewHandle;
    suite.disposeProc = CountedDisposeHandle;
    suite.lockProc = CountedLockHandle;
    suite.unlockProc = CountedUnlockHandle;
    return suite;
}

#endif
