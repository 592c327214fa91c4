// The level store keeps each thresholded sample's level in as few bits as its values
// need: one bit without antialiasing (levels 0 and 4 only), four with it (0 to 4).
// Eight times (twice) fewer bytes than a byte per level means as many fewer pages to
// take, touch and give back in every pass, which costs more than the packing does.
#ifndef KESTRANE_LEVEL_PACKING_H
#define KESTRANE_LEVEL_PACKING_H

#include <stddef.h>
#include <stdint.h>

// Bits per stored level: 1, or 4 with antialiasing. A store kept from pass to pass
// (the dialog's previews) has its pages already and keeps a byte per level instead
// (8 bits), which saves the packing in every pass.
inline int LevelBitsFor(bool antialias) { return antialias ? 4 : 1; }
enum : int { kLevelBitsUnpacked = 8 };

// Bytes that hold count levels of bits each (the last byte may be partly used).
inline size_t PackedLevelBytes(size_t count, int bits) {
    return (count * static_cast<size_t>(bits) + 7) / 8;
}

// Where level k of a packed row starts, for a k whose levels begin on a byte: any k
// with 8 bits, an even k with 4, a multiple of 8 with 1.
inline size_t PackedLevelOffset(size_t k, int bits) { return k * static_cast<size_t>(bits) / 8; }

// Level k goes to bit k % 8 of byte k / 8 (1 bit: 4 becomes 1, any other level 0), to
// the low (k even) or high (k odd) half of byte k / 2 (4 bits), or to byte k (8 bits).
// Writes exactly PackedLevelBytes(count, bits) bytes; the unused bits of the last are 0.
void PackLevels(const uint8_t* levels, size_t count, int bits, uint8_t* packed);
// The count levels, one byte each, from their packed form.
void UnpackLevels(const uint8_t* packed, size_t count, int bits, uint8_t* levels);

#endif
