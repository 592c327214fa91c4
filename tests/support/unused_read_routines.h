// The read routines of a descriptor suite that the module must find present but never
// calls, filled in by the fake hosts of the scripting tests and fuzzer.
#ifndef KESTRANE_TESTS_UNUSED_READ_ROUTINES_H
#define KESTRANE_TESTS_UNUSED_READ_ROUTINES_H

#include "host/host_interface.h"

inline void HOSTCALL UnusedReadRoutine() {}

// Every routine but open, close, key, integer and Boolean.
inline void FillUnusedReadRoutines(ReadDescriptorProcs* read) {
    HostProcPtr unused = reinterpret_cast<HostProcPtr>(&UnusedReadRoutine);
    HostProcPtr* others[] = {
        &read->getFloatProc,           &read->getUnitFloatProc,     &read->getTextProc,
        &read->getAliasProc,           &read->getEnumeratedProc,    &read->getClassProc,
        &read->getSimpleReferenceProc, &read->getObjectProc,        &read->getCountProc,
        &read->getStringProc,          &read->getPinnedIntegerProc, &read->getPinnedFloatProc,
        &read->getPinnedUnitFloatProc};
    for (HostProcPtr* p : others) *p = unused;
}

#endif
