// The words for a plug-in that crashed inside a call.
#ifndef FILTERHOST_PLUGIN_CRASH_H
#define FILTERHOST_PLUGIN_CRASH_H

#include <string>

#include "plugin_guard.h"

// "the plug-in crashed in selector 4 (Continue): exception C0000005 (access violation)
// at 0x6B8C1234 in invert_test.8bf+0x1234".
std::string PluginCrashMessage(int16_t selector, const char* selectorName,
                               const PluginFault& fault);

// Why a batch cannot go on with the plug-in after that crash, or "" when a reload may
// give a sound one.
std::string CrashStopsTheBatch(const PluginFault& fault);

#endif
