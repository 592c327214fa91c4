// The native twin: blocks known by their handle, which is no address of their bytes,
// so that only a value this heap made reads as a block.
#include "moveable_block.h"

#include <map>

namespace {

struct BlockToken {
    char unused;
};

std::map<Handle, std::vector<uint8_t>>& Blocks() {
    static std::map<Handle, std::vector<uint8_t>> blocks;
    return blocks;
}

}  // namespace

Handle NewMoveableBlock(const std::vector<uint8_t>& bytes) {
    Handle handle = reinterpret_cast<Handle>(new BlockToken());
    Blocks()[handle] = bytes;
    return handle;
}

bool MoveableBlockBytes(Handle handle, std::vector<uint8_t>* bytes) {
    bytes->clear();
    const auto found = Blocks().find(handle);
    if (found == Blocks().end() || found->second.empty()) return false;
    *bytes = found->second;
    return true;
}

void FreeMoveableBlock(Handle handle) {
    if (Blocks().erase(handle) == 0) return;
    delete reinterpret_cast<BlockToken*>(handle);
}
