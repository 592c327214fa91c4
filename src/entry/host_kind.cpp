// Host recognition by the file name of the host's executable.
#include "entry/host_kind.h"

#include <string.h>

namespace {

struct KnownHost {
    const char* fileName;
    int32_t kind;
};

// Compared byte for byte and case-sensitively, in this order.
const KnownHost kKnownHosts[] = {
    {"Photoshp.exe", hostPhotoshop},
    {"AfterFX.exe", hostAfterEffects},
    {"premiere.exe", hostPremiere},
    {"Fireworks.exe", hostFireworks},
};

}  // namespace

int32_t HostKindFromPath(const char* path) {
    if (!path) return hostOther;
    const char* lastSeparator = strrchr(path, '\\');
    const char* fileName = lastSeparator ? lastSeparator + 1 : path;
    for (const KnownHost& host : kKnownHosts) {
        if (strcmp(fileName, host.fileName) == 0) return host.kind;
    }
    return hostOther;
}
