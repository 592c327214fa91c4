// The entry points a host reaches.
#ifndef KESTRANE_PLUGIN_MAIN_H
#define KESTRANE_PLUGIN_MAIN_H

#include "host/filter_globals.h"

extern "C" void HOSTCALL PluginMain(int16_t selector, void* record, intptr_t* data,
                                    int16_t* result);

#endif
