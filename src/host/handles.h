// Handles that survive from one host call to the next: through the host's handle
// suite when it is usable, otherwise in the module's own format (a master block
// holding the data address and then the tag "OTOF", over a locked data block: 8 bytes
// in the 32-bit module, 16 in the 64-bit one, where the address takes 8).
#ifndef KESTRANE_HANDLES_H
#define KESTRANE_HANDLES_H

#include "host/filter_globals.h"

Boolean HandleSuiteUsable(const HandleProcs* suite);
Handle NewHandle(const HandleProcs* suite, int32_t size);
void DisposeHandle(const HandleProcs* suite, Handle handle);
Ptr LockHandle(const HandleProcs* suite, Handle handle, Boolean moveHigh);
void UnlockHandle(const HandleProcs* suite, Handle handle);

Handle NewOwnHandle(int32_t size);
void DisposeOwnHandle(Handle handle);
// True when the handle's master block carries the module's tag.
bool IsOwnHandle(Handle handle);

// Copies the data of a handle that another party made into bytes, when it holds
// exactly size bytes: measured as a moveable block of the platform's global heap, or
// else through the host's handle suite. False, with bytes untouched, otherwise.
bool ReadForeignHandle(const HandleProcs* suite, Handle handle, void* bytes, int32_t size);

// A zero-filled block of the global heap, locked for good.
void* NewLockedBlock(int32_t size);

// Points the globals at this call's result and record, and clears the result.
void MakeGlobalsCurrent(FilterGlobals* globals, int16_t* result, FilterRecord* record);

typedef void (*GlobalsInitialiser)(FilterGlobals* globals);
// A slot value that the module did not store in this process counts as empty.
FilterGlobals* FindOrCreateGlobals(int16_t* result, FilterRecord* record,
                                   const HandleProcs* suite, int32_t size, intptr_t* slot,
                                   GlobalsInitialiser init);

#endif
