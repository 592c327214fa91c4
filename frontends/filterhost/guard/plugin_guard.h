// Calls into a plug-in under a guard. A fault inside the call (an access violation, an
// illegal instruction, a division by zero, a stack overflow, an exception nobody
// handles) becomes a report the run can give, instead of ending the process or leaving
// it waiting for a debugger.
#ifndef FILTERHOST_PLUGIN_GUARD_H
#define FILTERHOST_PLUGIN_GUARD_H

#include <stdint.h>

#include <string>

#include "host_interface.h"

struct PluginFault {
    bool happened = false;
    uint32_t code = 0;      // the system's exception code
    uintptr_t address = 0;  // of the faulting instruction
    std::string place;      // the library it lies in and the offset, when known
    bool inPlugin = false;  // in the plug-in's own code, not in a library it called
    // Unloading and loading the plug-in again can give a sound one: the fault lay in its
    // own code, and the thread's stack is whole.
    bool reloadable = false;
};

// Calls entry(selector, record, data, result). After a fault on the calling thread
// *fault tells what happened and *result is left as the plug-in left it. A fault on
// another thread during the call cannot be returned from: the process ends with the
// message and the plug-in's exit code.
void CallPluginGuarded(PluginMainProc entry, int16_t selector, void* record, intptr_t* data,
                       int16_t* result, PluginFault* fault);

// Whether a guarded call has faulted since the process started: the process ends
// without letting the plug-in's module run its clean-up again.
bool PluginHasFaulted();

// Ends the process with code at once, after the standard streams are flushed.
[[noreturn]] void EndProcessAfterFault(int code);

#endif
