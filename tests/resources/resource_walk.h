// Small readers of the PIPL and AETE byte layouts for the resource tests.
#ifndef KESTRANE_TESTS_RESOURCE_WALK_H
#define KESTRANE_TESTS_RESOURCE_WALK_H

#include <cstdint>
#include <string>
#include <vector>

namespace walk {

typedef std::vector<uint8_t> Bytes;

inline uint32_t Le32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

inline uint16_t Le16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

inline size_t SkipCounted(const Bytes& b, size_t at) { return at + 1 + b[at]; }

// The keys and types of the event's parameters, in resource order.
inline void TerminologyParameters(const Bytes& aete, std::vector<uint32_t>* keys,
                                  std::vector<uint32_t>* types) {
    size_t at = 2 + 1 + 1 + 2 + 2 + 2;              // header up to the first suite
    at = SkipCounted(aete, SkipCounted(aete, at));  // vendor, description
    at += 4 + 2 + 2 + 2;                            // suite id, level, version, events
    at = SkipCounted(aete, SkipCounted(aete, at));  // event name, description
    at += 4 + 4 + 4;                                // class, event id, reply type
    at = SkipCounted(aete, at) + 2;                 // reply description and flags
    at += 4;                                        // direct parameter type
    at = SkipCounted(aete, at) + 2;                 // its description and flags
    const int count = Le16(aete, at);
    at += 2;
    for (int i = 0; i < count && at + 8 < aete.size(); ++i) {
        at = SkipCounted(aete, at);
        keys->push_back(Le32(aete, at));
        types->push_back(Le32(aete, at + 4));
        at = SkipCounted(aete, at + 8) + 2;
    }
}

// The data of the first property with the given key (stored little-endian), or empty.
inline Bytes PropertyData(const Bytes& pipl, uint32_t key) {
    size_t at = 2 + 4;
    const uint32_t count = Le32(pipl, at);
    at += 4;
    for (uint32_t i = 0; i < count && at + 16 <= pipl.size(); ++i) {
        const uint32_t k = Le32(pipl, at + 4);
        const uint32_t length = Le32(pipl, at + 12);
        at += 16;
        if (k == key) return Bytes(pipl.begin() + long(at), pipl.begin() + long(at + length));
        at += (length + 3) / 4 * 4;
    }
    return Bytes();
}

// The modes an enable expression "in (PSHOP_ImageMode, A, B, ...)" names, in its
// order; empty when the expression has another form.
inline std::vector<std::string> EnabledModeNames(const Bytes& enbl) {
    const std::string text(enbl.begin(), enbl.end());
    const std::string expression = text.substr(0, text.find('\0'));
    const std::string head = "in (PSHOP_ImageMode, ";
    if (expression.compare(0, head.size(), head) != 0 || expression.back() != ')') return {};
    std::vector<std::string> names;
    size_t at = head.size();
    const size_t end = expression.size() - 1;
    while (at < end) {
        size_t comma = expression.find(", ", at);
        if (comma == std::string::npos || comma > end) comma = end;
        names.push_back(expression.substr(at, comma - at));
        at = comma == end ? end : comma + 2;
    }
    return names;
}

// The list without the properties of the given keys: their records gone and the count
// lowered by as many.
inline Bytes PropertyListWithout(const Bytes& pipl, const std::vector<uint32_t>& keys) {
    size_t at = 2 + 4;
    const uint32_t count = Le32(pipl, at);
    at += 4;
    Bytes kept(pipl.begin(), pipl.begin() + long(at));
    uint32_t left = 0;
    for (uint32_t i = 0; i < count && at + 16 <= pipl.size(); ++i) {
        const uint32_t k = Le32(pipl, at + 4);
        const size_t end = at + 16 + (Le32(pipl, at + 12) + 3) / 4 * 4;
        bool dropped = false;
        for (uint32_t key : keys) dropped = dropped || key == k;
        if (!dropped) {
            kept.insert(kept.end(), pipl.begin() + long(at), pipl.begin() + long(end));
            ++left;
        }
        at = end;
    }
    for (int shift = 0; shift < 32; shift += 8) kept[6 + shift / 8] = uint8_t(left >> shift);
    return kept;
}

}  // namespace walk

#endif
