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

// One block of m base-five levels, m at most kFivesBlockLevels (the header's layout).
static void PackFivesBlock(const uint8_t* levels, size_t m, uint8_t* packed) {
    const size_t s = (m + 2) / 3;
    for (size_t j = 0; j < s; j++) {
        unsigned v = levels[j];
        if (j + s < m) v += 5u * levels[j + s];
        if (j + 2 * s < m) v += 25u * levels[j + 2 * s];
        packed[j] = static_cast<uint8_t>(v);
    }
}

static void UnpackFivesBlock(const uint8_t* packed, size_t m, uint8_t* levels) {
    const size_t s = (m + 2) / 3;
    for (size_t j = 0; j < s; j++) {
        const unsigned v = packed[j];
        levels[j] = static_cast<uint8_t>(v % 5);
        if (j + s < m) levels[j + s] = static_cast<uint8_t>(v / 5 % 5);
        if (j + 2 * s < m) levels[j + 2 * s] = static_cast<uint8_t>(v / 25);
    }
}

#if defined(__SSE2__)
// Sixteen levels at a time; both Windows widths and the native build have SSE2.
static size_t PackBitsSse2(const uint8_t* levels, size_t count, uint8_t* packed) {
    size_t k = 0;
    for (; k + 16 <= count; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(levels + k));
        // Bit 2 of each byte (4 becomes 1) to bit 7, where the mask reads it.
        const uint16_t mask = static_cast<uint16_t>(_mm_movemask_epi8(_mm_slli_epi16(v, 5)));
        memcpy(packed + k / 8, &mask, sizeof mask);
    }
    return k;
}

static inline __m128i Load16(const uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// Whole blocks: 5 x = x + 4 x and 25 x = x + 8 x + 16 x, shifted within 16-bit lanes; a
// level is at most 4, so no byte's bits reach the next and no sum passes 124.
static size_t PackFivesSse2(const uint8_t* levels, size_t count, uint8_t* packed) {
    size_t k = 0;
    for (; k + kFivesBlockLevels <= count; k += kFivesBlockLevels) {
        const __m128i l0 = Load16(levels + k);
        const __m128i l1 = Load16(levels + k + 16);
        const __m128i l2 = Load16(levels + k + 32);
        const __m128i fives = _mm_add_epi8(l1, _mm_slli_epi16(l1, 2));
        const __m128i twentyFives = _mm_add_epi8(_mm_add_epi8(l2, _mm_slli_epi16(l2, 3)),
                                                 _mm_slli_epi16(l2, 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(packed + k / 3),
                         _mm_add_epi8(l0, _mm_add_epi8(fives, twentyFives)));
    }
    return k;
}

// x / 5 for every 16-bit lane up to 124: (x * 13108) >> 16 is exact there.
static inline __m128i FifthOf(__m128i x) { return _mm_mulhi_epu16(x, _mm_set1_epi16(13108)); }

static inline __m128i TimesFive(__m128i x) { return _mm_add_epi16(x, _mm_slli_epi16(x, 2)); }

static size_t UnpackFivesSse2(const uint8_t* packed, size_t count, uint8_t* levels) {
    size_t k = 0;
    const __m128i zero = _mm_setzero_si128();
    for (; k + kFivesBlockLevels <= count; k += kFivesBlockLevels) {
        const __m128i v = Load16(packed + k / 3);
        const __m128i words[2] = {_mm_unpacklo_epi8(v, zero), _mm_unpackhi_epi8(v, zero)};
        __m128i digit[3][2];
        for (int h = 0; h < 2; h++) {
            const __m128i q = FifthOf(words[h]);
            const __m128i q2 = FifthOf(q);
            digit[0][h] = _mm_sub_epi16(words[h], TimesFive(q));
            digit[1][h] = _mm_sub_epi16(q, TimesFive(q2));
            digit[2][h] = q2;
        }
        for (int d = 0; d < 3; d++)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(levels + k + 16 * d),
                             _mm_packus_epi16(digit[d][0], digit[d][1]));
    }
    return k;
}
#else
static size_t PackBitsSse2(const uint8_t*, size_t, uint8_t*) { return 0; }
static size_t PackFivesSse2(const uint8_t*, size_t, uint8_t*) { return 0; }
static size_t UnpackFivesSse2(const uint8_t*, size_t, uint8_t*) { return 0; }
#endif

void PackLevels(const uint8_t* levels, size_t count, int code, uint8_t* packed) {
    if (code == kLevelsInBytes) {
        if (count > 0) memcpy(packed, levels, count);
        return;
    }
    if (code == kLevelsInFives) {
        size_t k = PackFivesSse2(levels, count, packed);
        for (; k + kFivesBlockLevels <= count; k += kFivesBlockLevels)
            PackFivesBlock(levels + k, kFivesBlockLevels, packed + k / 3);
        if (k < count) PackFivesBlock(levels + k, count - k, packed + k / 3);
        return;
    }
    size_t k = PackBitsSse2(levels, count, packed);
    for (; k + 8 <= count; k += 8) packed[k / 8] = PackBits8(Load8(levels + k));
    if (k < count) packed[k / 8] = 0;
    for (; k < count; k++)
        packed[k / 8] |= static_cast<uint8_t>(((levels[k] >> 2) & 1) << (k % 8));
}

void UnpackLevels(const uint8_t* packed, size_t count, int code, uint8_t* levels) {
    if (code == kLevelsInBytes) {
        if (count > 0) memcpy(levels, packed, count);
        return;
    }
    if (code == kLevelsInFives) {
        size_t k = UnpackFivesSse2(packed, count, levels);
        for (; k + kFivesBlockLevels <= count; k += kFivesBlockLevels)
            UnpackFivesBlock(packed + k / 3, kFivesBlockLevels, levels + k);
        if (k < count) UnpackFivesBlock(packed + k / 3, count - k, levels + k);
        return;
    }
    size_t k = 0;
    for (; k + 8 <= count; k += 8) Store8(levels + k, kBitLevels.of[packed[k / 8]]);
    for (; k < count; k++)
        levels[k] = static_cast<uint8_t>(((packed[k / 8] >> (k % 8)) & 1) * 4);
}
