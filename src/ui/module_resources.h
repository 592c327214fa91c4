// The module's own resources in the language of the user's interface.
#ifndef KESTRANE_MODULE_RESOURCES_H
#define KESTRANE_MODULE_RESOURCES_H

#include <stdint.h>

// The resource language for this user (GetUserDefaultUILanguage).
uint16_t ModuleResourceLanguage(void);

// module: HMODULE; type: a resource type as FindResourceEx takes it. The resource in
// the user's language, else the Japanese one, else any; null when there is none.
const void* FindModuleResource(void* module, const char* type, int id, uint32_t* size);

#endif
