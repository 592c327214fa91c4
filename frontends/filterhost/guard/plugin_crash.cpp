#include "plugin_crash.h"

#include <stdio.h>

namespace {

const char* ExceptionName(uint32_t code) {
    switch (code) {
    case 0xC0000005u:
        return "access violation";
    case 0xC000001Du:
        return "illegal instruction";
    case 0xC0000096u:
        return "privileged instruction";
    case 0xC0000094u:
        return "integer division by zero";
    case 0xC0000095u:
        return "integer overflow";
    case 0xC00000FDu:
        return "stack overflow";
    case 0xC0000006u:
        return "in-page error";
    case 0xC000008Cu:
        return "array bounds exceeded";
    case 0x80000002u:
        return "misaligned data";
    case 0x80000003u:
        return "breakpoint";
    case 0xC000008Eu:
    case 0xC0000090u:
    case 0xC0000091u:
    case 0xC0000093u:
        return "floating-point fault";
    case 0x20474343u:
        return "C++ exception not caught";
    case 0xE06D7363u:
        return "C++ exception not caught";
    default:
        return nullptr;
    }
}

std::string Hex(uint64_t value, int digits) {
    char text[24];
    snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

std::string PluginCrashMessage(int16_t selector, const char* selectorName,
                               const PluginFault& fault) {
    const char* name = ExceptionName(fault.code);
    std::string text = "the plug-in crashed in selector " + std::to_string(selector) + " (" +
                       selectorName + "): exception " + Hex(fault.code, 8);
    if (name) text += " (" + std::string(name) + ")";
    text += " at 0x" + Hex(fault.address, int(sizeof(void*) * 2));
    if (!fault.place.empty()) text += " in " + fault.place;
    return text;
}

std::string CrashStopsTheBatch(const PluginFault& fault) {
    if (fault.reloadable) return "";
    if (!fault.inPlugin)
        return "it crashed outside its own code" +
               (fault.place.empty() ? std::string() : " (in " + fault.place + ")") +
               ", so what that code holds cannot be trusted";
    return "its thread's stack overflowed";
}
