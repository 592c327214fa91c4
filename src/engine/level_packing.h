// The level store keeps each thresholded sample's level in as few bits as its values
// need: one bit without antialiasing (levels 0 and 4 only); with it (0 to 4) three
// levels to a byte, as the digits of a number in base five (2.67 bits a level, where
// four bits would hold only two). Fewer bytes mean as many fewer pages to take, touch
// and give back in every pass, which costs more than the packing does.
#ifndef KESTRANE_LEVEL_PACKING_H
#define KESTRANE_LEVEL_PACKING_H

#include <stddef.h>
#include <stdint.h>

// How a store keeps its levels. A store kept from pass to pass (the dialog's previews)
// has its pages already and keeps a byte per level, which saves the packing in every
// pass.
enum : int { kLevelsInBits = 1, kLevelsInFives = 3, kLevelsInBytes = 8 };
inline int LevelCodeFor(bool antialias) { return antialias ? kLevelsInFives : kLevelsInBits; }

// Levels in a block of the base-five code: its 16 bytes hold levels j, j + 16 and
// j + 32 at byte j, so that sixteen bytes are packed and unpacked at a time without
// moving a level across lanes.
enum : size_t { kFivesBlockLevels = 48 };

// Bytes that hold count levels of the code (the last byte may be partly used).
inline size_t PackedLevelBytes(size_t count, int code) {
    if (code == kLevelsInBits) return (count + 7) / 8;
    if (code == kLevelsInFives) return (count + 2) / 3;
    return count;
}

// Where level k of a packed row starts, for a k at which a packed run may begin: any k
// with a byte a level, a multiple of kFivesBlockLevels in base five, a multiple of 8
// with a bit a level.
inline size_t PackedLevelOffset(size_t k, int code) {
    if (code == kLevelsInBits) return k / 8;
    if (code == kLevelsInFives) return k / 3;
    return k;
}

// A bit a level: level k goes to bit k % 8 of byte k / 8 (4 becomes 1, any other
// level 0). Base five: the count levels are cut into blocks of kFivesBlockLevels from
// the first, the last block holding what is left; a block of m levels takes s =
// (m + 2) / 3 bytes, and its byte j is l(j) + 5 l(j + s) + 25 l(j + 2s), a level past
// the block counting as 0. A byte a level: byte k. Writes exactly
// PackedLevelBytes(count, code) bytes; the unused bits of the last are 0.
void PackLevels(const uint8_t* levels, size_t count, int code, uint8_t* packed);
// The count levels, one byte each, from their packed form (packed as one run of count).
void UnpackLevels(const uint8_t* packed, size_t count, int code, uint8_t* levels);

#endif
