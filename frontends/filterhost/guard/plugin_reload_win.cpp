#include "plugin_reload.h"

#include <windows.h>

#include "handle_suite.h"
#include "plugin_crash.h"

namespace {

bool StillMapped(void* module) {
    HMODULE found = nullptr;
    return GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                  GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              static_cast<LPCSTR>(module), &found) &&
           found == module;
}

}  // namespace

bool ReloadCrashedPlugin(const std::string& path, const PluginFault& fault, LoadedPlugin* plugin,
                         PluginKeep* keep, std::string* error) {
    const std::string refusal = CrashStopsTheBatch(fault);
    if (!refusal.empty()) {
        *error = "the plug-in cannot be used again after its crash: " + refusal;
        return false;
    }
    // What the crashed instance left: its slot is meaningless to a new one, and its
    // parameters may be what made it crash. The next picture replays the descriptor.
    keep->data = 0;
    if (IsHostHandle(keep->parameters)) DisposeHostHandle(keep->parameters);
    keep->parameters = nullptr;
    // Helpers of a batch may be reading the property list meanwhile: it stays as it
    // is (the file is the same), and only the module and its entry point change.
    void* old = plugin->module;
    LoadedPlugin gone;
    gone.module = old;
    UnloadPlugin(&gone);
    plugin->module = nullptr;
    plugin->entry = nullptr;
    if (StillMapped(old)) {
        *error =
            "the plug-in cannot be loaded again cleanly after its crash: its module "
            "stays loaded after it was released";
        return false;
    }
    LoadedPlugin fresh;
    std::string why;
    if (!LoadPlugin(path, &fresh, &why)) {
        *error = "the plug-in cannot be loaded again after its crash: " + why;
        return false;
    }
    plugin->module = fresh.module;
    plugin->entry = fresh.entry;
    return true;
}
