// The property-list reader over any resource bytes; what it accepts it can also list.
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "pipl_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PiplInfo info;
    std::string error;
    const bool parsed = ParsePipl(data, size, &info, &error);
    if (!parsed && error.empty()) abort();
    if (!parsed) return 0;
    if (info.propertyCount < 0 || size_t(info.propertyCount) != info.keys.size()) abort();
    for (int mode : {1, 3, 10, 11}) PiplSupportsMode(info, mode);
    ModeListText(info);
    return 0;
}
