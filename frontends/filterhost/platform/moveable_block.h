// Moveable blocks of the Windows global heap, as a host that keeps a plug-in's
// parameters itself makes and reads them: the block's own handle (not a locked
// address) is what the plug-in receives.
#ifndef FILTERHOST_MOVEABLE_BLOCK_H
#define FILTERHOST_MOVEABLE_BLOCK_H

#include <stdint.h>

#include <vector>

#include "host_interface.h"

// A moveable block holding bytes, unlocked; null when it cannot be had.
Handle NewMoveableBlock(const std::vector<uint8_t>& bytes);

// What the heap's size and lock calls give for handle, whoever made it: the bytes of
// the block when it is one, false when the heap calls it no block of any size.
bool MoveableBlockBytes(Handle handle, std::vector<uint8_t>* bytes);

void FreeMoveableBlock(Handle handle);

#endif
