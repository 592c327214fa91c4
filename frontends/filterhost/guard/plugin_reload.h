// A batch's plug-in after it crashed on one picture: unloaded and loaded again, so
// that the next picture meets a plug-in in the state a fresh load gives, or refused
// when that cannot be had.
#ifndef FILTERHOST_PLUGIN_RELOAD_H
#define FILTERHOST_PLUGIN_RELOAD_H

#include <string>

#include "plugin_guard.h"
#include "plugin_loader.h"
#include "run_sequence.h"

// True with a freshly loaded plugin, and keep emptied (its slot pointed into the
// instance that crashed). False with the reason when the fault leaves nothing to
// trust, when the module stays mapped after its unload (a reference it holds on
// itself, say), or when it no longer loads.
bool ReloadCrashedPlugin(const std::string& path, const PluginFault& fault, LoadedPlugin* plugin,
                         PluginKeep* keep, std::string* error);

#endif
