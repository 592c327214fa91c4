/*
 * Finds a resource through a chain of language fallbacks and returns a pointer into the module's
 * own memory, which is not freed and is valid only while the module stays loaded.
 */
#include "ui/module_resources.h"

#include <windows.h>

#include "ui/resource_language.h"

uint16_t ModuleResourceLanguage(void) { return ResourceLanguageOf(GetUserDefaultUILanguage()); }

namespace {

const void* LoadFound(HMODULE module, HRSRC found, uint32_t* size) {
    if (!found) return nullptr;
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    // On failure the caller's size is left untouched.
    if (bytes && size) *size = SizeofResource(module, found);
    return bytes;
}

}  // namespace

const void* FindModuleResource(void* module, const char* type, int id, uint32_t* size) {
    HMODULE m = static_cast<HMODULE>(module);
    const LPCSTR name = MAKEINTRESOURCEA(id);
    const WORD languages[] = {ModuleResourceLanguage(), kResourceLanguageJapanese};
    for (WORD language : languages) {
        HRSRC found = FindResourceExA(m, type, name, language);
        if (found) return LoadFound(m, found, size);
    }
    // FindResourceA takes the name before the type, the reverse of FindResourceExA.
    return LoadFound(m, FindResourceA(m, name, type), size);
}
