// The native build links a module's PluginMain into its tests directly: a fault there
// is the sanitizers' to report, so the call is a plain one.
#include <stdio.h>
#include <stdlib.h>

#include "plugin_guard.h"

void CallPluginGuarded(PluginMainProc entry, int16_t selector, void* record, intptr_t* data,
                       int16_t* result, PluginFault* fault) {
    *fault = PluginFault();
    entry(selector, record, data, result);
}

bool PluginHasFaulted() { return false; }

void EndProcessAfterFault(int code) {
    fflush(stdout);
    fflush(stderr);
    _Exit(code);
}
