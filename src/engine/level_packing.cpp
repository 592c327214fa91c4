#include "engine/level_packing.h"

#include <string.h>

// Eight levels are handled at a time as one 64-bit word, byte k being level k.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "levels are packed little-endian");

static inline uint64_t Load8(const uint8_t* at) {
    uint64_t v;
    memcpy(&v, at, sizeof v);
    return v;
}

static inline void Store8(uint8_t* at, uint64_t v) { memcpy(at, &v, sizeof v); }

// Eight levels of 0 or 4 into the bits of one byte: the multiplier moves bit 0 of byte
// k (4 shifted down to 1) to bit 56 + k, and no two products meet.
static inline uint8_t PackBits8(uint64_t levels) {
    const uint64_t ones = (levels >> 2) & 0x0101010101010101ull;
    return static_cast<uint8_t>((ones * 0x0102040810204080ull) >> 56);
}

// Byte k of the word is 4 when bit k of b is set, else 0.
static inline uint64_t UnpackBits8(uint8_t b) {
    const uint64_t picked = (b * 0x0101010101010101ull) & 0x8040201008040201ull;
    return ((picked + 0x7F7F7F7F7F7F7F7Full) & 0x8080808080808080ull) >> 5;
}

// Eight levels of at most 15 into four bytes, two to a byte, the even one low.
static inline uint32_t PackNibbles8(uint64_t levels) {
    uint64_t z = (levels | (levels >> 4)) & 0x00FF00FF00FF00FFull;
    z = (z | (z >> 8)) & 0x0000FFFF0000FFFFull;
    return static_cast<uint32_t>(z | (z >> 16));
}

static inline uint64_t UnpackNibbles8(uint32_t packed) {
    uint64_t z = packed;
    z = (z | (z << 16)) & 0x0000FFFF0000FFFFull;
    z = (z | (z << 8)) & 0x00FF00FF00FF00FFull;
    return (z & 0x000F000F000F000Full) | ((z & 0x00F000F000F000F0ull) << 4);
}

void PackLevels(const uint8_t* levels, size_t count, int bits, uint8_t* packed) {
    size_t k = 0;
    if (bits == 1) {
        for (; k + 8 <= count; k += 8) packed[k / 8] = PackBits8(Load8(levels + k));
        if (k < count) packed[k / 8] = 0;
        for (; k < count; k++)
            packed[k / 8] |= static_cast<uint8_t>(((levels[k] >> 2) & 1) << (k % 8));
        return;
    }
    for (; k + 8 <= count; k += 8) {
        const uint32_t four = PackNibbles8(Load8(levels + k));
        memcpy(packed + k / 2, &four, sizeof four);
    }
    for (; k < count; k++) {
        if (k % 2 == 0) {
            packed[k / 2] = levels[k] & 0x0F;
        } else {
            packed[k / 2] |= static_cast<uint8_t>(levels[k] << 4);
        }
    }
}

void UnpackLevels(const uint8_t* packed, size_t count, int bits, uint8_t* levels) {
    size_t k = 0;
    if (bits == 1) {
        for (; k + 8 <= count; k += 8) Store8(levels + k, UnpackBits8(packed[k / 8]));
        for (; k < count; k++)
            levels[k] = static_cast<uint8_t>(((packed[k / 8] >> (k % 8)) & 1) * 4);
        return;
    }
    for (; k + 8 <= count; k += 8) {
        uint32_t four;
        memcpy(&four, packed + k / 2, sizeof four);
        Store8(levels + k, UnpackNibbles8(four));
    }
    for (; k < count; k++) levels[k] = (packed[k / 2] >> (4 * (k % 2))) & 0x0F;
}
