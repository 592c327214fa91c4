// The module and host of the width a Windows test is built for, and of the other
// width. Each Windows test runs in the build of its width: build/win32 beside
// Kestrane.8bf, build/win64 beside Kestrane64.8bf.
#ifndef KESTRANE_TESTS_MODULE_WIDTH_H
#define KESTRANE_TESTS_MODULE_WIDTH_H

#include <cstdlib>
#include <string>

constexpr bool kBuiltFor64Bit = sizeof(void*) == 8;

inline const char* ModuleFileName() {
    return kBuiltFor64Bit ? "Kestrane64.8bf" : "Kestrane.8bf";
}
inline const char* OtherWidthModuleFileName() {
    return kBuiltFor64Bit ? "Kestrane.8bf" : "Kestrane64.8bf";
}
inline int ModuleBits() { return kBuiltFor64Bit ? 64 : 32; }

// A file of the build of the other width (CTest passes its Unix path in
// KESTRANE_OTHER_BUILD), as a Windows path through Wine's drive Z:; empty when the
// variable is not set.
inline std::string OtherBuildFile(const std::string& relative) {
    const char* build = std::getenv("KESTRANE_OTHER_BUILD");
    if (!build || !*build) return std::string();
    std::string path = std::string("Z:") + build + "/" + relative;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

#endif
