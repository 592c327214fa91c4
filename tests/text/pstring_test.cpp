// Length-prefixed strings: limits, number text and placeholders.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "ui/pstring.h"

namespace {

// Reads by the length byte at index 0, characters from index 1, and leaves the closing NUL to
// Terminated.
std::string TextOf(const PString& s) {
    return std::string(reinterpret_cast<const char*>(s.bytes + 1), s.bytes[0]);
}

// Goes through AppendCString, so the text ends at its first NUL and is cut at 254 characters; a
// fuller string has to be built by hand.
PString Make(const std::string& text) {
    PString s;
    ClearPString(&s);
    AppendCString(&s, text.c_str());
    return s;
}

// The string ends with a NUL right after its last character.
::testing::AssertionResult Terminated(const PString& s) {
    // Must come before the NUL check: a length of 255 would look for the NUL at index 256, while
    // the longest accepted length, 254, looks at index 255.
    if (s.bytes[0] == 255) return ::testing::AssertionFailure() << "length 255";
    if (s.bytes[s.bytes[0] + 1] != 0) return ::testing::AssertionFailure() << "no NUL";
    return ::testing::AssertionSuccess();
}

TEST(PString, ClearLeavesEveryByteZero) {
    PString s;
    // Filled with a non-zero pattern first, so that the zeros found afterwards can only come from
    // ClearPString.
    for (uint8_t& b : s.bytes) b = 0xAA;
    ClearPString(&s);
    for (uint8_t b : s.bytes) ASSERT_EQ(b, 0);
}

// One append: startLength times 'a' is in the string, count times 'b' is asked for, and wantLength
// is the length byte afterwards.
struct AppendCase {
    const char* name;
    int startLength;
    int count;
    int wantLength;
};

class AppendLimits : public ::testing::TestWithParam<AppendCase> {};

TEST_P(AppendLimits, CutsAtTwoHundredFiftyFourAndKeepsTheNul) {
    const AppendCase c = GetParam();
    PString s = Make(std::string(size_t(c.startLength), 'a'));
    // Longer than the largest count in the cases, 255, so no append reads past the source.
    const std::string source(300, 'b');
    // The source is bare characters without a length byte, hence start index 0; a PString as
    // source would start at 1.
    AppendPString(&s, reinterpret_cast<const uint8_t*>(source.data()), 0, int16_t(c.count));
    ASSERT_EQ(s.bytes[0], c.wantLength);
    EXPECT_TRUE(Terminated(s));
    // The old characters must survive and only the new ones be cut: 250 'a' plus 10 'b' gives 250
    // 'a' and 4 'b', not a shifted or rewritten string.
    const int kept = c.startLength < c.wantLength ? c.startLength : c.wantLength;
    EXPECT_EQ(TextOf(s),
              std::string(size_t(kept), 'a') + std::string(size_t(c.wantLength - kept), 'b'));
}

// Both sides of the limit are covered: 254 characters fit whole, 255 lose one. A zero or negative
// count leaves the 10 characters as they were.
INSTANTIATE_TEST_SUITE_P(Cases, AppendLimits,
                         ::testing::Values(AppendCase{"OverflowingTheLastBytes", 250, 10, 254},
                                           AppendCase{"ExactlyFull", 0, 254, 254},
                                           AppendCase{"OneTooMany", 0, 255, 254},
                                           AppendCase{"FarTooMany", 200, 100, 254},
                                           AppendCase{"Short", 3, 4, 7},
                                           AppendCase{"NothingToAdd", 10, 0, 10},
                                           AppendCase{"NegativeCount", 10, -5, 10}),
                         [](const ::testing::TestParamInfo<AppendCase>& param_info) {
                             // The name becomes the last part of the test's name, so it must be
                             // unique within the suite and hold only letters, digits and
                             // underscores.
                             return std::string(param_info.param.name);
                         });

TEST(PString, TwoHundredFiftyPlusTenEndsWithNulAtIndex255) {
    PString s = Make(std::string(250, 'a'));
    AppendCString(&s, "0123456789");
    EXPECT_EQ(s.bytes[0], 254);
    // The four characters that fit, '0' to '3', go to indexes 251 to 254, and the NUL takes 255.
    EXPECT_EQ(s.bytes[254], '3');
    EXPECT_EQ(s.bytes[255], 0);
}

TEST(PString, AppendFromAnotherStringStartsAtItsFirstCharacter) {
    PString dst = Make("ab");
    const PString src = Make("xyz");
    // Start index 1 skips the source's length byte, which would otherwise be copied as a
    // character; the count is that same byte, here 3.
    AppendPString(&dst, src.bytes, 1, src.bytes[0]);
    EXPECT_EQ(TextOf(dst), "abxyz");
    EXPECT_TRUE(Terminated(dst));
}

struct IntCase {
    const char* name;
    int32_t value;
    const char* text;
};

class IntText : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntText, IsPlainDecimal) {
    // The old text is longer than some of the results, so a conversion that appended, or kept the
    // old length, would fail.
    PString s = Make("left over");
    IntToPString(GetParam().value, &s);
    EXPECT_EQ(TextOf(s), GetParam().text);
    EXPECT_TRUE(Terminated(s));
}

// INT32_MIN is the case to watch when changing the conversion: its magnitude, 2147483648, does not
// fit in an int32_t, so plain negation overflows.
INSTANTIATE_TEST_SUITE_P(Cases, IntText,
                         ::testing::Values(IntCase{"Negative", -40, "-40"},
                                           IntCase{"Zero", 0, "0"},
                                           IntCase{"Hundred", 100, "100"},
                                           IntCase{"OneDigit", 7, "7"},
                                           IntCase{"Largest", INT32_MAX, "2147483647"},
                                           IntCase{"Smallest", INT32_MIN, "-2147483648"}),
                         [](const ::testing::TestParamInfo<IntCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// The expected text has at least one digit after the point, even with decimals 0, except for
// infinities and NaN, which are words without a point.
struct RealCase {
    const char* name;
    double value;
    uint16_t decimals;
    const char* text;
};

class RealText : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealText, RoundsAndDropsTrailingZeros) {
    PString s = Make("left over");
    RealToPString(&s, GetParam().value, GetParam().decimals);
    EXPECT_EQ(TextOf(s), GetParam().text);
    EXPECT_TRUE(Terminated(s));
}

// Rounding comes before zeros are dropped: 0.999 to two decimals becomes 1.00, then "1.0". The
// sign is settled after rounding too, so -0.04 to one decimal is "0.0" while -9.996 to two is
// "-10.0".
INSTANTIATE_TEST_SUITE_P(
    Cases, RealText,
    ::testing::Values(
        RealCase{"WholeOneDecimal", 3.0, 1, "3.0"}, RealCase{"WholeTwoDecimals", 7.0, 2, "7.0"},
        RealCase{"HalfTwoDecimals", 1.5, 2, "1.5"},
        RealCase{"QuarterTwoDecimals", 1.25, 2, "1.25"},
        // rounding at the first dropped digit
        RealCase{"RoundsUpTheLastDigit", 2.346, 2, "2.35"},
        RealCase{"RoundsUpToTheNextWhole", 0.999, 2, "1.0"},
        RealCase{"TwoWholeDigits", 12.5, 1, "12.5"}, RealCase{"Zero", 0.0, 1, "0.0"},
        // only one zero is dropped before the digits are written
        RealCase{"ThreeDecimalsDropOneZero", 4.5, 3, "4.5"},
        RealCase{"ThreeWholeDigits", 250.0, 1, "250.0"},
        // negative numbers carry their sign before the digits
        RealCase{"NegativeQuarter", -1.25, 2, "-1.25"},
        RealCase{"NegativeHalf", -0.5, 1, "-0.5"},
        RealCase{"NegativeRoundsUpToTheNextWhole", -9.996, 2, "-10.0"},
        RealCase{"NegativeRoundingToZeroHasNoSign", -0.04, 1, "0.0"},
        RealCase{"NegativeZeroHasNoSign", -0.0, 3, "0.0"},
        // the exact binary value decides: 76.925 is 76.92499999999999715…
        RealCase{"ExactBinaryValueAtSixDecimals", 76.925, 6, "76.925"},
        RealCase{"ExactBinaryValueBelowTheHalf", 76.925, 2, "76.92"},
        RealCase{"ExactBinaryValueJustBelowAHalf", 1.005, 2, "1.0"},
        RealCase{"TwentyDecimalsShowTheBinaryValue", 0.1, 20, "0.10000000000000000555"},
        // exact halves round away from zero
        RealCase{"ExactHalfRoundsUp", 0.125, 2, "0.13"},
        RealCase{"NegativeExactHalfRoundsAway", -0.125, 2, "-0.13"},
        RealCase{"NoDecimalsHalfRoundsUp", 9.5, 0, "10.0"},
        RealCase{"NoDecimalsNegativeHalfRoundsAway", -2.5, 0, "-3.0"},
        RealCase{"NoDecimalsRoundsDown", 0.4, 0, "0.0"},
        // beyond the 32-bit integers
        RealCase{"BeyondSigned32Bits", 2147483648.0, 1, "2147483648.0"},
        RealCase{"BeyondUnsigned32Bits", 4294967296.5, 1, "4294967296.5"},
        RealCase{"TwentyThreeDigits", 1e22, 1, "10000000000000000000000.0"},
        RealCase{"FifteenNinesRoundUp", 999999999999999.9, 0, "1000000000000000.0"},
        RealCase{"SmallestSubnormal", 5e-324, 3, "0.0"},
        RealCase{"ThirdToTenDecimals", 1.0 / 3.0, 10, "0.3333333333"},
        RealCase{"PositiveInfinity", HUGE_VAL, 1, "inf"},
        RealCase{"NegativeInfinity", -HUGE_VAL, 1, "-inf"},
        RealCase{"NotANumber", NAN, 2, "nan"}),
    [](const ::testing::TestParamInfo<RealCase>& param_info) {
        return std::string(param_info.param.name);
    });

// The exact expansion as the C library prints it (glibc's %f is exact), rounded half
// away from zero by hand: an independent way to the same text.
std::string ExpectedRealText(double x, int decimals) {
    // Large enough for the largest double: 309 digits before the point, the point, 1100 decimals
    // and the NUL come to 1411 bytes.
    std::vector<char> printed(2000);
    // No double needs more than 1074 decimals, so 1100 print the value exactly and snprintf itself
    // rounds nothing. The sign is left out here and put back at the end.
    snprintf(printed.data(), printed.size(), "%.1100f", fabs(x));
    const std::string exact(printed.data());
    const size_t point = exact.find('.');
    std::string integer = exact.substr(0, point);
    std::string fraction = exact.substr(point + 1);
    // Looks at the first dropped digit alone. As the digits are exact, '5' or more means at least
    // a half, which rounds away from zero. The sweep asks for at most 324 decimals, well inside
    // the 1100.
    const bool up = fraction[size_t(decimals)] >= '5';
    fraction.resize(size_t(decimals));
    if (up) {
        // The carry runs over both parts joined without the point. For 9.996 to two decimals, "9"
        // and "99" join to "999", turn into "000", and gain a leading '1' to make "1000".
        std::string all = integer + fraction;
        int i = int(all.size()) - 1;
        while (i >= 0 && all[size_t(i)] == '9') all[size_t(i--)] = '0';
        // Below zero means that all the digits were nines, so the number grows by one digit.
        if (i < 0) {
            all.insert(all.begin(), '1');
        } else {
            ++all[size_t(i)];
        }
        // Split from the right, because the integer part may have grown: "1000" with two decimals
        // gives "10" and "00".
        integer = all.substr(0, all.size() - fraction.size());
        fraction = all.substr(integer.size());
    }
    // Judged on the rounded digits, not on x, so that a negative number that rounds to zero loses
    // its sign.
    const bool zero = integer.find_first_not_of('0') == std::string::npos &&
                      fraction.find_first_not_of('0') == std::string::npos;
    while (fraction.size() > 1 && fraction.back() == '0') fraction.pop_back();
    // With 0 decimals nothing is left after the point, but the text still ends in ".0".
    if (fraction.empty()) fraction = "0";
    std::string text = (signbit(x) && !zero ? "-" : "") + integer + "." + fraction;
    if (text.size() > 254) text.resize(254);
    return text;
}

TEST(RealTextSweep, MatchesTheExactExpansionForManyNumbersAndDecimals) {
    // A fixed start value gives the same numbers in each run, so a mismatch can be repeated. The
    // state is unsigned, so its overflow wraps and is well defined.
    uint64_t state = 0x9E3779B97F4A7C15u;
    auto next = [&state]() {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return state;
    };
    int mismatches = 0;
    for (int n = 0; n < 4000; ++n) {
        const uint64_t r = next();
        double x;
        switch (n % 4) {
        case 0: {  // any finite bit pattern
            uint64_t bits = r;
            // An exponent field of all ones is an infinity or a NaN. Flipping bit 62 turns 0x7FF
            // into 0x3FF, which makes the number finite, with a magnitude from 1 to below 2.
            if (((bits >> 52) & 0x7FF) == 0x7FF) bits ^= uint64_t(1) << 62;
            memcpy(&x, &bits, sizeof x);
            break;
        }
        case 1:  // numbers a user would see, with three decimals and halves
            // From -1000 to 1000 in steps of 0.001; most of these have no exact binary form, so
            // the stored value decides near a half.
            x = double(int64_t(r % 2000001) - 1000000) / 1000.0;
            break;
        case 2:
            // Eighths are exact in binary, so two decimals meet true halves, such as 0.125, which
            // must round away from zero.
            x = double(int64_t(r % 200001) - 100000) / 8.0;
            break;
        default:
            // 53 random bits fit a double exactly; scaling by 2 to the power -100 to 39 covers
            // tiny fractions up to numbers just below 2 to the power 92.
            x = ldexp(double(r >> 11), int(next() % 140) - 100);
            break;
        }
        // Usually 0 to 24 decimals; each 97th round adds 300, which can make a text longer than
        // the string holds and so tests the cut.
        const int decimals = int(next() % 25) + (n % 97 == 0 ? 300 : 0);
        PString s = Make("left over");
        RealToPString(&s, x, uint16_t(decimals));
        const std::string want = ExpectedRealText(x, decimals);
        // The short circuit counts mismatches only. The first five are described, and the rest
        // still reach the final check through the count.
        if (TextOf(s) != want && ++mismatches <= 5) {
            ADD_FAILURE() << "x = " << x << " (" << decimals << " decimals): got " << TextOf(s)
                          << ", want " << want;
        }
        ASSERT_TRUE(Terminated(s));
    }
    EXPECT_EQ(0, mismatches);
}

TEST(RealTextSweep, HugeNumbersAreCutToWhatAStringHolds) {
    PString s;
    // The string is uninitialized on purpose of the call: the result may not depend on what it
    // held. The 301 digits before the point already exceed 254, so the point and decimals are cut
    // off.
    RealToPString(&s, 1e300, 2);
    EXPECT_EQ(s.bytes[0], 254);
    EXPECT_EQ(TextOf(s), ExpectedRealText(1e300, 2));
    // These are the digits of the double nearest to 1e300; a conversion that padded with zeros
    // after 17 digits would fail.
    EXPECT_EQ(TextOf(s).substr(0, 20), "10000000000000000525");
    EXPECT_TRUE(Terminated(s));
}

struct SubstituteCase {
    const char* name;
    const char* text;
    const char* value0;  // null: absent
    const char* value1;
    const char* value2;
    const char* result;
};

class Placeholders : public ::testing::TestWithParam<SubstituteCase> {};

TEST_P(Placeholders, AreFilledOnlyForCaretAndDigitZeroToTwo) {
    const SubstituteCase c = GetParam();
    PString text = Make(c.text);
    // Entries without a given value stay uninitialized; their pointers remain null, so the call
    // gets no address of them. An empty value, unlike an absent one, is passed as a real string of
    // length 0.
    PString values[3];
    const char* given[3] = {c.value0, c.value1, c.value2};
    const PString* pointers[3] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < 3; ++i) {
        if (given[i]) {
            values[i] = Make(given[i]);
            pointers[i] = &values[i];
        }
    }
    SubstitutePlaceholders(&text, pointers[0], pointers[1], pointers[2]);
    EXPECT_EQ(TextOf(text), c.result);
    EXPECT_TRUE(Terminated(text));
}

// A caret without a digit 0 to 2 after it is ordinary text and the scan moves on by one: in "^^1"
// the first caret stays and the second, with its 1, becomes "3.0".
INSTANTIATE_TEST_SUITE_P(
    Cases, Placeholders,
    ::testing::Values(
        SubstituteCase{"OneInTheMiddle", "x ^1 y", nullptr, "3.0", nullptr, "x 3.0 y"},
        SubstituteCase{"DigitThreeStays", "^3", "a", "b", "c", "^3"},
        SubstituteCase{"LetterStays", "^x", "a", "b", "c", "^x"},
        SubstituteCase{"CaretAtTheEndStays", "end ^", "a", "b", "c", "end ^"},
        SubstituteCase{"AbsentValueIsEmpty", "a^0b", nullptr, "3.0", nullptr, "ab"},
        SubstituteCase{"AllThree", "^0|^1|^2", "A", "BB", "CCC", "A|BB|CCC"},
        SubstituteCase{"Adjacent", "^1^2", nullptr, "3.0", "Z", "3.0Z"},
        SubstituteCase{"DoubledCaret", "^^1", nullptr, "3.0", nullptr, "^3.0"},
        SubstituteCase{"Repeated", "^1 and ^1", nullptr, "v", nullptr, "v and v"},
        SubstituteCase{"EmptyText", "", "a", "b", "c", ""},
        // an empty or absent value hides nothing after it
        SubstituteCase{"AbsentValueBeforeAnother", "^0^1", nullptr, "B", nullptr, "B"},
        SubstituteCase{"EmptyValueBeforeAnother", "^0^1", "", "B", nullptr, "B"},
        SubstituteCase{"AllAbsent", "^0^1^2", nullptr, nullptr, nullptr, ""},
        SubstituteCase{"EmptyValueTwice", "<^2^2>", nullptr, nullptr, "", "<>"},
        SubstituteCase{"AbsentValueBeforeALetter", "^0x", nullptr, nullptr, nullptr, "x"},
        // an inserted value is not searched again
        SubstituteCase{"InsertedPlaceholderStays", "^1", nullptr, "a^2", "Z", "a^2"},
        SubstituteCase{"InsertedCaretStays", "^1^2", nullptr, "^", "Z", "^Z"}),
    [](const ::testing::TestParamInfo<SubstituteCase>& param_info) {
        return std::string(param_info.param.name);
    });

TEST(PString, SubstitutionThatOverflowsIsCut) {
    PString text = Make(std::string(200, 'a') + "^1");
    const PString value = Make(std::string(100, 'v'));
    // The two placeholder characters give way to the value, so 54 of its 100 characters fit after
    // the 200 before it.
    SubstitutePlaceholders(&text, nullptr, &value, nullptr);
    EXPECT_EQ(text.bytes[0], 254);
    EXPECT_EQ(TextOf(text), std::string(200, 'a') + std::string(54, 'v'));
    EXPECT_TRUE(Terminated(text));
}

TEST(PString, ItemTextOfAFullStringLosesItsLastCharacter) {
    PString s;
    // Set by hand, because Make stops at 254. A string this full has no byte left for the NUL.
    s.bytes[0] = 255;
    for (int i = 1; i <= 255; ++i) s.bytes[i] = uint8_t('a' + i % 26);
    // Saved to show that only the character at index 255 gives way to the NUL, and the one before
    // it stays in place.
    const uint8_t lastKept = s.bytes[254];
    PrepareItemPString(&s);
    EXPECT_EQ(s.bytes[0], 254);
    EXPECT_EQ(s.bytes[254], lastKept);
    EXPECT_EQ(s.bytes[255], 0);
}

TEST(PString, ItemTextIsTheCharactersAsACString) {
    PString s;
    ClearPString(&s);
    // The length is set directly so that a stale byte can sit right after the characters; unless
    // PrepareItemPString puts a NUL over it, the C string would read "100%X".
    s.bytes[0] = 4;
    s.bytes[1] = '1';
    s.bytes[2] = '0';
    s.bytes[3] = '0';
    s.bytes[4] = '%';
    s.bytes[5] = 'X';  // stale byte after the characters
    EXPECT_STREQ(PrepareItemPString(&s), "100%");
}

}  // namespace
