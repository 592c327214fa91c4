// The host's descriptor values: --set, and the text form of a recorded descriptor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "descriptor_text.h"
#include "host/host_interface.h"

namespace {

struct SetCase {
    const char* name;
    const char* text;
    const char* key;  // null: refused
    uint32_t type;
    int32_t value;
    const char* reason;  // part of the message when refused
};

class Setting : public ::testing::TestWithParam<SetCase> {};

TEST_P(Setting, TakesOnlyAValueOfTheKeysType) {
    const SetCase c = GetParam();
    DescriptorEntry entry;
    std::string error;
    const bool taken = ParseSetting(c.text, &entry, &error);
    if (!c.key) {
        EXPECT_FALSE(taken);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        return;
    }
    ASSERT_TRUE(taken) << error;
    EXPECT_EQ(FourCCText(entry.key), c.key);
    EXPECT_EQ(entry.type, c.type);
    EXPECT_EQ(entry.value, c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Setting,
    ::testing::Values(
        SetCase{"NamedInteger", "scale=3", "Scl ", typeInteger, 3, ""},
        SetCase{"NamedOffset", "yOffset=1000", "ypos", typeInteger, 1000, ""},
        SetCase{"BooleanByName", "antialias=true", "Anti", typeBoolean, 1, ""},
        SetCase{"BooleanFromOne", "antialias=1", "Anti", typeBoolean, 1, ""},
        SetCase{"BooleanFromZero", "antialias=0", "Anti", typeBoolean, 0, ""},
        SetCase{"BooleanFromTwo", "antialias=2", nullptr, 0, 0,
                "antialias takes true or false (or 1 or 0), got \"2\""},
        SetCase{"BooleanFromText", "antialias=yes", nullptr, 0, 0,
                "antialias takes true or false"},
        SetCase{"IntegerFromTrue", "scale=true", nullptr, 0, 0,
                "scale takes an integer, got \"true\""},
        SetCase{"IntegerFromText", "coarseness=fine", nullptr, 0, 0,
                "coarseness takes an integer"},
        SetCase{"IntegerTooLarge", "xOffset=4294967296", nullptr, 0, 0,
                "xOffset takes an integer"},
        SetCase{"IntegerEmpty", "xOffset=", nullptr, 0, 0, "xOffset takes an integer, got \"\""},
        // the module's ranges: a value past them would be stored cut to 16 bits
        SetCase{"LowestCoarseness", "coarseness=-100", "Coar", typeInteger, -100, ""},
        SetCase{"HighestScale", "scale=10", "Scl ", typeInteger, 10, ""},
        SetCase{"CoarsenessPastItsRange", "coarseness=5000", nullptr, 0, 0,
                "coarseness takes -100 to 100, got 5000"},
        SetCase{"ScaleBelowItsRange", "scale=0", nullptr, 0, 0, "scale takes 1 to 10, got 0"},
        SetCase{"OffsetThatWouldWrap", "xOffset=-99999", nullptr, 0, 0,
                "xOffset takes -1000 to 1000, got -99999"},
        SetCase{"OffsetByItsKey", "ypos=1001", nullptr, 0, 0,
                "ypos (yOffset) takes -1000 to 1000, got 1001"},
        // a four-character key takes the type its value shows
        SetCase{"FourCharacterBoolean", "Coar=true", "Coar", typeBoolean, 1, ""},
        SetCase{"FourCharacterInteger", "Anti=1", "Anti", typeInteger, 1, ""},
        SetCase{"FourCharacterBadValue", "Coar=abc", nullptr, 0, 0,
                "value of \"Coar\" must be an integer, true or false"},
        SetCase{"UnknownKey", "Coarse=1", nullptr, 0, 0, "unknown key \"Coarse\""},
        SetCase{"NoEquals", "scale", nullptr, 0, 0, "--set needs KEY=VALUE, got \"scale\""}),
    [](const ::testing::TestParamInfo<SetCase>& param_info) {
        return std::string(param_info.param.name);
    });

TEST(DescriptorText, WrittenTextReadsBackTheSameEntries) {
    std::vector<DescriptorEntry> entries;
    std::string error;
    for (const char* set : {"coarseness=12", "antialias=true", "scale=3", "Runs=1"}) {
        DescriptorEntry entry;
        ASSERT_TRUE(ParseSetting(set, &entry, &error)) << error;
        SetDescriptorEntry(&entries, entry);
    }
    const std::string text = FormatDescriptorText(entries);
    EXPECT_EQ(text, "Coar long 12\nAnti bool true\nScl  long 3\nRuns long 1\n");
    std::vector<DescriptorEntry> back;
    ASSERT_TRUE(ParseDescriptorText("# comment\r\n\r\n" + text, &back, &error)) << error;
    EXPECT_EQ(FormatDescriptorInline(back),
              "Coar long 12; Anti bool true; Scl  long 3; Runs long 1");
}

TEST(DescriptorText, ALaterEntryReplacesOneWithTheSameKey) {
    std::vector<DescriptorEntry> entries;
    std::string error;
    ASSERT_TRUE(
        ParseDescriptorText("Coar long 1\nScl  long 2\nCoar long 3\n", &entries, &error));
    EXPECT_EQ(FormatDescriptorInline(entries), "Coar long 3; Scl  long 2");
}

// A line of the wrong layout is quoted; a key that is neither four characters nor a
// name --set takes is named as unknown.
TEST(DescriptorText, ABadLineIsNamedByItsNumber) {
    const struct {
        const char* line;
        const char* error;
    } bad[] = {
        {"Coar long", " is not \"KEY long N\" or \"KEY bool true|false\": Coar long"},
        {"Coar int 3", " is not \"KEY long N\" or \"KEY bool true|false\": Coar int 3"},
        {"Coar bool yes", " is not \"KEY long N\" or \"KEY bool true|false\": Coar bool yes"},
        {"Coar long 3x", " is not \"KEY long N\" or \"KEY bool true|false\": Coar long 3x"},
        {"Coar long 99999999999",
         " is not \"KEY long N\" or \"KEY bool true|false\": Coar long 99999999999"},
        {"Scl long 3", " is not \"KEY long N\" or \"KEY bool true|false\": Scl long 3"},
        {"Coarlong 3",
         ": unknown key \"Coarlong\" (use coarseness, scale, xOffset, yOffset, antialias or "
         "a four-character key)"},
        {"scale long", " is not \"KEY long N\" or \"KEY bool true|false\": scale long"},
        {"xOffset bool true", ": xOffset takes an integer: \"xOffset long N\""},
    };
    for (const auto& c : bad) {
        std::vector<DescriptorEntry> entries;
        std::string error;
        EXPECT_FALSE(
            ParseDescriptorText(std::string("Scl  long 2\n") + c.line + "\n", &entries, &error))
            << c.line;
        EXPECT_EQ(error, std::string("descriptor line 2") + c.error);
    }
}

// Every name --set takes serves as the key of a line, with the key's own type.
TEST(DescriptorText, ALineMayNameItsKeyAsSetDoes) {
    std::vector<DescriptorEntry> named, coded;
    std::string error;
    ASSERT_TRUE(
        ParseDescriptorText("coarseness long -4\nscale long 3\nxOffset long 7\n"
                            "yOffset long -8\nantialias bool true\n",
                            &named, &error))
        << error;
    for (const char* set :
         {"coarseness=-4", "scale=3", "xOffset=7", "yOffset=-8", "antialias=true"}) {
        DescriptorEntry entry;
        ASSERT_TRUE(ParseSetting(set, &entry, &error)) << error;
        SetDescriptorEntry(&coded, entry);
    }
    EXPECT_EQ(FormatDescriptorText(named), FormatDescriptorText(coded));
}

}  // namespace
