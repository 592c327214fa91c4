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

// text: the whole description (UTF-8).
GeneratedResources GenerateResources(const std::string& text);

#endif
