// Module loading and the PiPL resource.
#include "plugin_loader.h"

#include <windows.h>

#include "descriptor_text.h"
#include "file_system.h"
#include "module_width.h"

namespace {

struct FirstName {
    bool found = false;
    bool isNumber = false;
    WORD number = 0;
    std::string name;
};

BOOL CALLBACK TakeFirstName(HMODULE, LPCSTR, LPSTR name, LONG_PTR param) {
    FirstName* first = reinterpret_cast<FirstName*>(param);
    first->found = true;
    if (IS_INTRESOURCE(name)) {
        first->isNumber = true;
        first->number = LOWORD(reinterpret_cast<ULONG_PTR>(name));
    } else {
        first->name = name;
    }
    return FALSE;  // the first list is the one a host uses
}

// Resource type names are kept upper-case, so "PiPL" and "PIPL" are the same type.
bool FindPropertyList(HMODULE module, const uint8_t** data, size_t* size) {
    FirstName first;
    EnumResourceNamesA(module, "PIPL", TakeFirstName, reinterpret_cast<LONG_PTR>(&first));
    if (!first.found) return false;
    LPCSTR name = first.isNumber ? MAKEINTRESOURCEA(first.number) : first.name.c_str();
    HRSRC resource = FindResourceA(module, name, "PIPL");
    if (!resource) return false;
    HGLOBAL loaded = LoadResource(module, resource);
    if (!loaded) return false;
    *data = static_cast<const uint8_t*>(LockResource(loaded));
    *size = SizeofResource(module, resource);
    return *data != nullptr;
}

// Why LoadLibrary refused a module whose header looked right.
std::string LoadFailure(const std::string& path, DWORD error) {
    const std::string code = "Windows error " + std::to_string(error);
    if (error == ERROR_MOD_NOT_FOUND)
        return "cannot load plug-in " + path + ": a DLL it needs is missing (" + code + ")";
    return "cannot load plug-in " + path + " (" + code + ")";
}

// Refuses the module with error; false for the caller to return.
bool Refuse(LoadedPlugin* plugin, std::string* error, const std::string& message) {
    *error = message;
    UnloadPlugin(plugin);
    return false;
}

}  // namespace

bool LoadPlugin(const std::string& path, LoadedPlugin* plugin, std::string* error) {
    const PathKind kind = KindOfPath(path);
    if (kind != PathKind::file) {
        *error = kind == PathKind::folder ? path + " is a folder, not a plug-in"
                                          : "plug-in " + path + " does not exist";
        return false;
    }
    const std::string refusal = ModuleRefusal(path, ModuleWidthOfFile(path));
    if (!refusal.empty()) {
        *error = refusal;
        return false;
    }
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) {
        *error = LoadFailure(path, GetLastError());
        return false;
    }
    plugin->module = module;
    const std::string notAFilter = path + " is not a filter plug-in";
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!FindPropertyList(module, &data, &size))
        return Refuse(plugin, error, notAFilter + ": it has no PiPL property list");
    std::string parseError;
    if (!ParsePipl(data, size, &plugin->pipl, &parseError))
        return Refuse(plugin, error, path + ": " + parseError);
    const uint32_t filterKind = MakeFourCC('8', 'B', 'F', 'M');
    if (!plugin->pipl.haveKind || plugin->pipl.kind != filterKind) {
        return Refuse(
            plugin, error,
            notAFilter + " (kind " +
                (plugin->pipl.haveKind ? "'" + FourCCText(plugin->pipl.kind) + "'" : "missing") +
                ", expected '8BFM')");
    }
    if (plugin->pipl.entryPoint.empty()) {
        return Refuse(plugin, error,
                      notAFilter + " for this host: it names no " +
                          std::string(sizeof(void*) == 8 ? "64" : "32") +
                          "-bit entry point (no '" + FourCCText(kEntryPointKey) + "' property)");
    }
    plugin->entry = reinterpret_cast<PluginMainProc>(
        reinterpret_cast<void*>(GetProcAddress(module, plugin->pipl.entryPoint.c_str())));
    if (!plugin->entry) {
        return Refuse(plugin, error,
                      notAFilter + ": it does not export its entry point " +
                          plugin->pipl.entryPoint);
    }
    return true;
}

void UnloadPlugin(LoadedPlugin* plugin) {
    if (plugin->module) FreeLibrary(static_cast<HMODULE>(plugin->module));
    plugin->module = nullptr;
    plugin->entry = nullptr;
}
