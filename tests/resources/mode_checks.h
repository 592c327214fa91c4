// The check that a property list's mode flags and enable expression name exactly the
// image modes the filter takes; shared by the native generator test and the Windows
// test of the built module.
#ifndef KESTRANE_TESTS_MODE_CHECKS_H
#define KESTRANE_TESTS_MODE_CHECKS_H

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "expected_resources.h"
#include "resource_walk.h"

namespace expected {

inline uint32_t KeyOf(const char* key) {
    return uint32_t(uint8_t(key[0])) << 24 | uint32_t(uint8_t(key[1])) << 16 |
           uint32_t(uint8_t(key[2])) << 8 | uint32_t(uint8_t(key[3]));
}

// Each mode's flag bit is set exactly when the mode is taken, and no other bit is.
inline ::testing::AssertionResult FlagsNameTheTakenModes(const Bytes& pipl) {
    const Bytes flags = walk::PropertyData(pipl, KeyOf("mode"));
    if (flags.size() != 4) return ::testing::AssertionFailure() << flags.size() << " flag bytes";
    Bytes known(4, 0);
    for (const ImageModeEntry& m : kImageModes) {
        if (m.flagByte < 0) continue;
        known[size_t(m.flagByte)] |= m.flagBit;
        const bool set = (flags[size_t(m.flagByte)] & m.flagBit) != 0;
        if (set != m.taken)
            return ::testing::AssertionFailure()
                   << m.enableName << (set ? " is flagged" : " is not flagged");
    }
    for (size_t i = 0; i < 4; ++i)
        if (flags[i] & ~known[i])
            return ::testing::AssertionFailure() << "unknown bits in flag byte " << i;
    return ::testing::AssertionSuccess();
}

// The expression names every taken mode once and nothing else.
inline ::testing::AssertionResult ExpressionNamesTheTakenModes(const Bytes& pipl) {
    const std::vector<std::string> names = walk::EnabledModeNames(
        walk::PropertyData(pipl, KeyOf("enbl")));
    if (names.empty()) return ::testing::AssertionFailure() << "no mode list in the expression";
    std::set<std::string> named(names.begin(), names.end());
    if (named.size() != names.size())
        return ::testing::AssertionFailure() << "a mode is named twice";
    for (const ImageModeEntry& m : kImageModes) {
        if (named.erase(m.enableName) != (m.taken ? 1u : 0u))
            return ::testing::AssertionFailure()
                   << m.enableName << (m.taken ? " is not named" : " is named");
    }
    if (!named.empty())
        return ::testing::AssertionFailure() << "unknown mode " << *named.begin();
    return ::testing::AssertionSuccess();
}

}  // namespace expected

#endif
