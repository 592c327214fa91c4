// The level store keeps each thresholded sample's level in as few bits as its values
// need: one bit without antialiasing (levels 0 and 4 only), four with it (0 to 4).
// Eight times (twice) fewer bytes than a byte per level means as many fewer pages to
// take, touch and give back in every pass, which costs more than the packing does.
#ifndef KESTRANE_LEVEL_PACKING_H
#define KESTRANE_LEVEL_PACKING_H

#include <stddef.h>
#include <stdint.h>

// Bits per stored level: 1, or 4 with antialiasing.
inline int LevelBitsFor(bool antialias) { return antialias ? 4 : 1; }

// Bytes that hold count packed levels (the last byte may be partly used).
inline size_t PackedLevelBytes(size_t count, int bits) {
    return bits == 1 ? (count + 7) / 8 : (count + 1) / 2;
}

// Where level k of a packed row starts, for a k whose levels begin on a byte: any k
// with 4 bits, a multiple of 8 with 1 bit.
inline size_t PackedLevelOffset(size_t k, int bits) { return bits == 1 ? k / 8 : k / 2; }

// Level k goes to bit k % 8 of byte k / 8 (1 bit: 4 becomes 1, any other level 0), or
// to the low (k even) or high (k odd) half of byte k / 2 (4 bits). Writes exactly
// PackedLevelBytes(count, bits) bytes; the unused bits of the last are 0.
void PackLevels(const uint8_t* levels, size_t count, int bits, uint8_t* packed);
// The count levels, one byte each, from their packed form.
void UnpackLevels(const uint8_t* packed, size_t count, int bits, uint8_t* levels);

#endif
