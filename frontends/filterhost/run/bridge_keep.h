// What GIMP's bridge for these plug-ins keeps between two runs, which are separate
// processes, for "Repeat last filter": the plug-in's data slot as a 32-bit integer and
// the bytes of its parameter handle. On the repeat the slot comes back as it was (an
// address in a process that has ended) and the parameters in a moveable global block
// the bridge makes from the bytes.
#ifndef FILTERHOST_BRIDGE_KEEP_H
#define FILTERHOST_BRIDGE_KEEP_H

#include <stdint.h>

#include <string>
#include <vector>

#include "run_sequence.h"

struct BridgeKeep {
    int32_t slot = 0;
    bool haveParameters = false;  // false: the plug-in left no parameter handle
    std::vector<uint8_t> parameterBytes;
};

// The bridge's record of a finished run. A parameter handle of the host's own suite
// gives its data; any other goes through the global heap's size and lock calls, as
// the bridge reads a handle it did not make, whatever they then give; or, when
// masterPointerBytes is not 0, that many bytes read through the handle as a classic
// handle, a pointer to its data's address (what a bridge gets of a handle of its suite).
BridgeKeep BridgeKeepOfRun(const PluginKeep& keep, int masterPointerBytes);

// The file: "slot N" and "parameters HEX" (or "parameters none"), one a line.
std::string BridgeKeepText(const BridgeKeep& keep);
bool ParseBridgeKeep(const std::string& text, BridgeKeep* keep, std::string* error);

// The repeat: the slot from the 32-bit integer, the parameters in a new moveable
// block (null without any). False when the block cannot be had.
bool HandBackBridgeKeep(const BridgeKeep& saved, PluginKeep* keep);

#endif
