// Loading a filter plug-in like a host: the module, its property list, its entry point.
#ifndef FILTERHOST_PLUGIN_LOADER_H
#define FILTERHOST_PLUGIN_LOADER_H

#include <string>

#include "host_interface.h"
#include "pipl_reader.h"

struct LoadedPlugin {
    void* module = nullptr;
    PiplInfo pipl;
    PluginMainProc entry = nullptr;
};

// Loads the module and reads its first property list. Refuses a module without a
// property list, one that is not a filter, or one whose entry point is missing.
bool LoadPlugin(const std::string& path, LoadedPlugin* plugin, std::string* error);
void UnloadPlugin(LoadedPlugin* plugin);

#endif
