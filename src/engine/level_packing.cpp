#include "engine/level_packing.h"

#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The eight levels of every byte of packed bits, byte k of each word being bit k's.
struct BitLevels {
    uint64_t of[256];
};

static constexpr BitLevels MakeBitLevels() {
    BitLevels table = {};
    for (int b = 0; b < 256; b++)
        for (int k = 0; k < 8; k++)
            if ((b >> k) & 1) table.of[b] |= uint64_t(4) << (8 * k);
    return table;
}

static constexpr BitLevels kBitLevels = MakeBitLevels();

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

#if defined(__SSE2__)
// Sixteen levels at a time; both Windows widths and the native build have SSE2.
static size_t PackLevelsSse2(const uint8_t* levels, size_t count, int bits, uint8_t* packed) {
    size_t k = 0;
    for (; k + 16 <= count; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(levels + k));
        if (bits == 1) {
            // Bit 2 of each byte (4 becomes 1) to bit 7, where the mask reads it.
            const uint16_t mask = static_cast<uint16_t>(_mm_movemask_epi8(_mm_slli_epi16(v, 5)));
            memcpy(packed + k / 8, &mask, sizeof mask);
        } else {
            const __m128i pairs = _mm_and_si128(_mm_or_si128(v, _mm_srli_epi16(v, 4)),
                                                _mm_set1_epi16(0x00FF));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(packed + k / 2),
                             _mm_packus_epi16(pairs, pairs));
        }
    }
    return k;
}

// Nibbles only: a byte of bits is one look-up in kBitLevels.
static size_t UnpackNibblesSse2(const uint8_t* packed, size_t count, uint8_t* levels) {
    size_t k = 0;
    const __m128i nibble = _mm_set1_epi8(0x0F);
    for (; k + 16 <= count; k += 16) {
        const __m128i p = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(packed + k / 2));
        const __m128i v = _mm_unpacklo_epi8(_mm_and_si128(p, nibble),
                                            _mm_and_si128(_mm_srli_epi16(p, 4), nibble));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(levels + k), v);
    }
    return k;
}
#else
static size_t PackLevelsSse2(const uint8_t*, size_t, int, uint8_t*) { return 0; }
static size_t UnpackNibblesSse2(const uint8_t*, size_t, uint8_t*) { return 0; }
#endif

void PackLevels(const uint8_t* levels, size_t count, int bits, uint8_t* packed) {
    if (bits == kLevelBitsUnpacked) {
        if (count > 0) memcpy(packed, levels, count);
        return;
    }
    size_t k = PackLevelsSse2(levels, count, bits, packed);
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
    if (bits == kLevelBitsUnpacked) {
        if (count > 0) memcpy(levels, packed, count);
        return;
    }
    size_t k = 0;
    if (bits == 1) {
        for (; k + 8 <= count; k += 8) Store8(levels + k, kBitLevels.of[packed[k / 8]]);
        for (; k < count; k++)
            levels[k] = static_cast<uint8_t>(((packed[k / 8] >> (k % 8)) & 1) * 4);
        return;
    }
    k = UnpackNibblesSse2(packed, count, levels);
    for (; k + 8 <= count; k += 8) {
        uint32_t four;
        memcpy(&four, packed + k / 2, sizeof four);
        Store8(levels + k, UnpackNibbles8(four));
    }
    for (; k < count; k++) levels[k] = (packed[k / 2] >> (4 * (k % 2))) & 0x0F;
}
