// PE facts: the DOS header's word at 0x3C locates the "PE\0\0" signature, followed by
// the file header whose first field is the machine.
#include "module_width.h"

#include <stdio.h>
#include <string.h>

#include <vector>

namespace {

const size_t kHeaderBytes = 4096;
const uint16_t kMachineI386 = 0x014C;
const uint16_t kMachineAmd64 = 0x8664;

uint32_t ReadLE(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

const char* WidthName(ModuleWidth width) {
    return width == ModuleWidth::bits64 ? "64-bit" : "32-bit";
}

// Where each host lies in the build tree.
const char* HostFor(ModuleWidth width) {
    return width == ModuleWidth::bits64 ? "build/win64/filterhost.exe"
                                        : "build/win32/filterhost.exe";
}

}  // namespace

ModuleWidth ModuleWidthOfBytes(const uint8_t* bytes, size_t size) {
    if (size < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z') return ModuleWidth::unknown;
    const uint32_t pe = ReadLE(bytes + 0x3C, 4);
    if (pe > size - 6 || memcmp(bytes + pe, "PE\0\0", 4) != 0) return ModuleWidth::unknown;
    const uint32_t machine = ReadLE(bytes + pe + 4, 2);
    if (machine == kMachineI386) return ModuleWidth::bits32;
    if (machine == kMachineAmd64) return ModuleWidth::bits64;
    return ModuleWidth::otherMachine;
}

ModuleWidth ModuleWidthOfFile(const std::string& path) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return ModuleWidth::unknown;
    std::vector<uint8_t> bytes(kHeaderBytes);
    const size_t got = fread(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    return ModuleWidthOfBytes(bytes.data(), got);
}

ModuleWidth HostWidth() {
    return sizeof(void*) == 8 ? ModuleWidth::bits64 : ModuleWidth::bits32;
}

std::string OtherWidthMessage(const std::string& path, ModuleWidth pluginWidth) {
    if (pluginWidth != ModuleWidth::bits32 && pluginWidth != ModuleWidth::bits64) return "";
    if (pluginWidth == HostWidth()) return std::string();
    return path + " is a " + WidthName(pluginWidth) + " plug-in, and this is the " +
           WidthName(HostWidth()) + " filterhost.exe, which loads only " +
           WidthName(HostWidth()) + " plug-ins: run it with the " + WidthName(pluginWidth) +
           " host, " + HostFor(pluginWidth);
}

std::string ModuleRefusal(const std::string& path, ModuleWidth pluginWidth) {
    switch (pluginWidth) {
    case ModuleWidth::unknown:
        return path + " is not a plug-in (not a Windows DLL)";
    case ModuleWidth::otherMachine:
        return path + " is not a plug-in for this host (a Windows DLL for another processor)";
    default:
        return OtherWidthMessage(path, pluginWidth);
    }
}
