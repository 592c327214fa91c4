// Turns the readable description of the property list and the scripting terminology
// into the bytes of the two resources.
#ifndef KESTRANE_RESGEN_RESOURCE_DESCRIPTION_H
#define KESTRANE_RESGEN_RESOURCE_DESCRIPTION_H

#include <cstdint>
#include <string>
#include <vector>

struct GeneratedResources {
    std::vector<uint8_t> pipl;
    std::vector<uint8_t> aete;
    std::string error;  // empty when the description was read without fault
};

// The module the bytes are for. The two differ only in the key of the property that
// names the entry point: 32-bit hosts read "wx86", 64-bit hosts "8664".
enum class ModuleWidth { bits32, bits64 };

// text: the whole description (UTF-8). A property whose key is the bare word
// entry-point gets the entry point key of the width.
GeneratedResources GenerateResources(const std::string& text, ModuleWidth width);

#endif
