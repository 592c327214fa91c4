#include "bridge_keep.h"

#include <stdio.h>
#include <stdlib.h>

#include "handle_suite.h"
#include "moveable_block.h"

BridgeKeep BridgeKeepOfRun(const PluginKeep& keep, int masterPointerBytes) {
    BridgeKeep saved;
    // The bridge keeps a 32-bit integer: a 64-bit address loses its upper half.
    saved.slot = int32_t(uint32_t(uint64_t(keep.data)));
    if (!keep.parameters) return saved;
    if (IsHostHandle(keep.parameters)) {
        const uint8_t* data = HostHandleData(keep.parameters);
        saved.parameterBytes.assign(data, data + HostHandleSize(keep.parameters));
        saved.haveParameters = true;
        return saved;
    }
    if (masterPointerBytes > 0) {
        const uint8_t* data = *reinterpret_cast<uint8_t* const*>(keep.parameters);
        saved.haveParameters = data != nullptr;
        if (data) saved.parameterBytes.assign(data, data + masterPointerBytes);
        return saved;
    }
    saved.haveParameters = MoveableBlockBytes(keep.parameters, &saved.parameterBytes);
    return saved;
}

std::string BridgeKeepText(const BridgeKeep& keep) {
    std::string text = "slot " + std::to_string(keep.slot) + "\nparameters ";
    if (!keep.haveParameters) return text + "none\n";
    for (uint8_t byte : keep.parameterBytes) {
        char hex[3];
        snprintf(hex, sizeof hex, "%02x", byte);
        text += hex;
    }
    return text + "\n";
}

namespace {

bool ParseSlot(const std::string& line, int32_t* slot) {
    char* end = nullptr;
    const long long v = strtoll(line.c_str(), &end, 10);
    if (end == line.c_str() || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    *slot = int32_t(v);
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseBytes(const std::string& hex, BridgeKeep* keep) {
    keep->parameterBytes.clear();
    keep->haveParameters = hex != "none";
    if (!keep->haveParameters) return true;
    if (hex.size() % 2 != 0) return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        keep->parameterBytes.push_back(uint8_t(high * 16 + low));
    }
    return true;
}

}  // namespace

bool ParseBridgeKeep(const std::string& text, BridgeKeep* keep, std::string* error) {
    *keep = BridgeKeep();
    bool haveSlot = false, haveParameters = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "slot" && ParseSlot(value, &keep->slot)) {
            haveSlot = true;
        } else if (key == "parameters" && ParseBytes(value, keep)) {
            haveParameters = true;
        } else {
            *error = "bad line \"" + line + "\"";
            return false;
        }
    }
    if (haveSlot && haveParameters) return true;
    *error = haveSlot ? "no parameters line" : "no slot line";
    return false;
}

bool HandBackBridgeKeep(const BridgeKeep& saved, PluginKeep* keep) {
    keep->data = intptr_t(saved.slot);
    keep->parameters = nullptr;
    if (!saved.haveParameters) return true;
    keep->parameters = NewMoveableBlock(saved.parameterBytes);
    return keep->parameters != nullptr;
}
