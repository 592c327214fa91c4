// Module loading and the PiPL resource.
#include "plugin_loader.h"

#include <windows.h>

#include "descriptor_text.h"
#include "module_width.h"

namespace {

// A resource is named by a 16-bit number or by a string; isNumber tells which of the two fields
// holds the name.
struct FirstName {
    bool found = false;
    bool isNumber = false;
    WORD number = 0;
    std::string name;
};

// Called back by EnumResourceNamesA, with param carrying the FirstName to fill. A string name is
// copied into it, so it outlives the callback.
BOOL CALLBACK TakeFirstName(HMODULE, LPCSTR, LPSTR name, LONG_PTR param) {
    FirstName* first = reinterpret_cast<FirstName*>(param);
    first->found = true;
    // A numeric name comes as a pointer whose upper bits are zero: the value 0x10 means resource
    // number 16, and reading it as text would crash.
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
    // Stopping the enumeration from the callback makes this call return FALSE as well, so
    // first.found, not the result, tells whether a list exists.
    EnumResourceNamesA(module, "PIPL", TakeFirstName, reinterpret_cast<LONG_PTR>(&first));
    if (!first.found) return false;
    LPCSTR name = first.isNumber ? MAKEINTRESOURCEA(first.number) : first.name.c_str();
    HRSRC resource = FindResourceA(module, name, "PIPL");
    if (!resource) return false;
    // The bytes stay in the module's own memory, so data is good only until FreeLibrary and has to
    // be parsed before that.
    HGLOBAL loaded = LoadResource(module, resource);
    if (!loaded) return false;
    *data = static_cast<const uint8_t*>(LockResource(loaded));
    *size = SizeofResource(module, resource);
    return *data != nullptr;
}

std::string LastErrorText() { return "Windows error " + std::to_string(GetLastError()); }

}  // namespace

// A refusal before LoadLibraryA leaves plugin untouched. Each later one goes through UnloadPlugin,
// so module and entry are null again, though pipl may keep what was parsed.
bool LoadPlugin(const std::string& path, LoadedPlugin* plugin, std::string* error) {
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        *error = "plug-in " + path + " does not exist";
        return false;
    }
    // A module of the other width would fail to load with a bare format error.
    const std::string otherWidth = OtherWidthMessage(path, ModuleWidthOfFile(path));
    if (!otherWidth.empty()) {
        *error = otherWidth;
        return false;
    }
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) {
        *error = "cannot load plug-in " + path + " (" + LastErrorText() + ")";
        return false;
    }
    // Stored ahead of the checks below, because UnloadPlugin frees the handle it finds here.
    plugin->module = module;
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!FindPropertyList(module, &data, &size)) {
        *error = path + " has no PiPL property list: not a filter plug-in";
        UnloadPlugin(plugin);
        return false;
    }
    std::string parseError;
    if (!ParsePipl(data, size, &plugin->pipl, &parseError)) {
        *error = path + ": " + parseError;
        UnloadPlugin(plugin);
        return false;
    }
    const uint32_t filterKind = MakeFourCC('8', 'B', 'F', 'M');
    if (!plugin->pipl.haveKind || plugin->pipl.kind != filterKind) {
        *error = path + " is not a filter plug-in (kind " +
                 (plugin->pipl.haveKind ? "'" + FourCCText(plugin->pipl.kind) + "'"
                                        : "missing") +
                 ", expected '8BFM')";
        UnloadPlugin(plugin);
        return false;
    }
    // The pointer size gives this host's own width for the message: 8 bytes reads as 64-bit.
    if (plugin->pipl.entryPoint.empty()) {
        *error = path + " names no " + std::string(sizeof(void*) == 8 ? "64" : "32") +
                 "-bit entry point (no '" + FourCCText(kEntryPointKey) + "' property)";
        UnloadPlugin(plugin);
        return false;
    }
    plugin->entry = reinterpret_cast<PluginMainProc>(
        reinterpret_cast<void*>(GetProcAddress(module, plugin->pipl.entryPoint.c_str())));
    if (!plugin->entry) {
        *error = path + " does not export its entry point " + plugin->pipl.entryPoint;
        UnloadPlugin(plugin);
        return false;
    }
    return true;
}

// The entry point lies inside the module, so it is cleared along with the handle. A second call
// finds a null module and frees nothing.
void UnloadPlugin(LoadedPlugin* plugin) {
    if (plugin->module) FreeLibrary(static_cast<HMODULE>(plugin->module));
    plugin->module = nullptr;
    plugin->entry = nullptr;
}
