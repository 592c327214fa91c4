// The generator turns the description into exactly the bytes hosts expect.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "expected_resources.h"
#include "mode_checks.h"
#include "params/script_params.h"
#include "resource_description.h"
#include "resource_walk.h"

namespace {

// Binary mode keeps zero bytes and line ends as they are on disk. A file that can't be opened
// gives an empty string, not an error, so a wrong path first shows up in the caller's checks.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Equal bytes, or a message naming the first offset where they differ.
::testing::AssertionResult SameBytes(const expected::Bytes& actual,
                                     const expected::Bytes& wanted) {
    // The shared length is compared first, so a changed byte is reported with its offset even when
    // the sizes differ too.
    const size_t n = std::min(actual.size(), wanted.size());
    for (size_t i = 0; i < n; ++i) {
        if (actual[i] != wanted[i]) {
            return ::testing::AssertionFailure()
                   << "first difference at offset " << i << ": 0x" << std::hex << int(actual[i])
                   << " instead of 0x" << int(wanted[i]);
        }
    }
    // Reached only when the shorter sequence is a prefix of the longer one.
    if (actual.size() != wanted.size()) {
        return ::testing::AssertionFailure()
               << actual.size() << " bytes instead of " << wanted.size();
    }
    return ::testing::AssertionSuccess();
}

// One test parameter: width goes to the generator, bits picks the expected tables, and option also
// ends the test names and the temporary file names.
struct Width {
    ModuleWidth width;
    int bits;
    const char* option;  // resgen's --width
};

const Width kWidths[] = {
    {ModuleWidth::bits32, 32, "32"},
    {ModuleWidth::bits64, 64, "64"},
};

// Every check runs for the 32-bit and for the 64-bit module.
class ResourceGenerator : public ::testing::TestWithParam<Width> {
protected:
    // Generates in this process, reading the description anew on each call. Callers assert that
    // error is empty before they look at the bytes.
    GeneratedResources FromDescription() const {
        return GenerateResources(ReadWholeFile(KESTRANE_DESCRIPTION), GetParam().width);
    }
};

// Reads four characters without checking the length, so a key must have at least four.
uint32_t KeyCode(const char* key) { return MakeFourCC(key[0], key[1], key[2], key[3]); }

TEST_P(ResourceGenerator, PropertyListMatchesTheTables) {
    const GeneratedResources r = FromDescription();
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(SameBytes(r.pipl, expected::PropertyList(GetParam().bits)));
}

// Grey, RGB and the print modes in 8 and 16 bits; no Lab, HSL, HSB, bitmap, indexed
// or 32-bit mode.
TEST_P(ResourceGenerator, ModeFlagsAndEnableExpressionNameExactlyTheTakenModes) {
    // The mode properties are read back out of the list and held against the mode table, so a
    // failure here names the mode rather than a byte offset.
    const GeneratedResources r = FromDescription();
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(expected::FlagsNameTheTakenModes(r.pipl));
    EXPECT_TRUE(expected::ExpressionNamesTheTakenModes(r.pipl));
}

// The checks themselves catch a mode too many or too few in either property.
TEST(ModeChecks, RejectAMissingOrAnExtraMode) {
    const expected::Bytes flags = expected::ModeFlags();
    const std::string expression = expected::EnableExpression();
    // The unedited list has to pass both checks; otherwise the rejections below would prove
    // nothing about the edits.
    ASSERT_TRUE(expected::FlagsNameTheTakenModes(expected::PropertyList(32)));
    ASSERT_TRUE(expected::ExpressionNamesTheTakenModes(expected::PropertyList(32)));
    // In turn: a mode swapped for one not taken, one dropped from the middle, the last one
    // dropped, an unknown name, a name given twice, and an expression of another form. The last
    // yields no names at all, because the text no longer starts with "in (PSHOP_ImageMode, ".
    const struct {
        const char* from;
        const char* to;
    } edits[] = {{"CMYKMode, ", "LabMode, "},     {"CMYKMode, ", ""},
                 {", Duotone16Mode", ""},         {"RGBMode", "RGBNode"},
                 {"RGBMode", "RGBMode, RGBMode"}, {"in (", "not in ("}};
    for (const auto& e : edits) {
        std::string bad = expression;
        // If the text to replace is not in the expression, find gives npos and replace throws, so
        // an outdated edit fails the test instead of passing unnoticed.
        bad.replace(bad.find(e.from), std::strlen(e.from), e.to);
        EXPECT_FALSE(
            expected::ExpressionNamesTheTakenModes(expected::PropertyListWith(32, flags, bad)))
            << bad;
    }
    const struct {
        size_t byte;
        uint8_t bit;
    } toggles[] = {{0, 0x08}, {0, 0x80}, {1, 0x40}, {1, 0x01}, {2, 0x80}, {3, 0x01}};
    for (const auto& t : toggles) {
        expected::Bytes bad = flags;
        // Flipping turns a set bit off and a clear bit on, so one table covers both missing and
        // extra flags. The expression stays valid, and one bit is the sole difference.
        bad[t.byte] ^= t.bit;
        EXPECT_FALSE(
            expected::FlagsNameTheTakenModes(expected::PropertyListWith(32, bad, expression)))
            << t.byte << "/" << int(t.bit);
    }
}

// The expected terminology takes no width: both modules must carry the same bytes.
TEST_P(ResourceGenerator, TerminologyMatchesTheTables) {
    const GeneratedResources r = FromDescription();
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(SameBytes(r.aete, expected::Terminology()));
}

TEST_P(ResourceGenerator, TerminologyDeclaresTheKeysTheScriptingCodeUses) {
    const GeneratedResources r = FromDescription();
    ASSERT_EQ(r.error, "");
    std::vector<uint32_t> keys, types;
    // Appends each parameter's key and type in resource order; the comparisons below therefore
    // also fix the order and the number of parameters.
    walk::TerminologyParameters(r.aete, &keys, &types);
    const std::vector<uint32_t> wantedKeys = {keyCoarseness, keyScale, keyXOffset, keyYOffset,
                                              keyAntialias};
    const std::vector<uint32_t> wantedTypes = {typeInteger, typeInteger, typeInteger,
                                               typeInteger, typeBoolean};
    EXPECT_EQ(keys, wantedKeys);
    EXPECT_EQ(types, wantedTypes);
}

// A host of one width must not find an entry point meant for the other.
TEST_P(ResourceGenerator, EntryPointIsNamedOnlyUnderTheKeyOfItsWidth) {
    const GeneratedResources r = FromDescription();
    ASSERT_EQ(r.error, "");
    const int bits = GetParam().bits;
    const walk::Bytes entry = walk::PropertyData(r.pipl, KeyCode(expected::EntryPointKey(bits)));
    // Must stop here when the property is absent, since the next line reads the data as a C
    // string. That comparison ends at the first zero, so padding after the name doesn't matter.
    ASSERT_FALSE(entry.empty());
    EXPECT_STREQ(reinterpret_cast<const char*>(entry.data()), "PluginMain");
    const int otherBits = bits == 64 ? 32 : 64;
    EXPECT_TRUE(walk::PropertyData(r.pipl, KeyCode(expected::EntryPointKey(otherBits))).empty());
}

// Smart filters and big documents add two properties; a host that knows neither must
// find every other byte as it was.
TEST_P(ResourceGenerator, PropertyListWithoutTheTwoNewPropertiesIsAsBefore) {
    const GeneratedResources r = FromDescription();
    ASSERT_EQ(r.error, "");
    // Drops both records and lowers the stored property count by two, which lets the remainder be
    // compared byte for byte.
    const walk::Bytes rest = walk::PropertyListWithout(r.pipl,
                                                       {KeyCode("flly"), KeyCode("ms32")});
    EXPECT_TRUE(SameBytes(rest, expected::PropertyListBeforeBigDocuments(GetParam().bits)));
    // Each record has a 16-byte header. The data, 4 and 8 bytes, are multiples of four and need no
    // padding, so the two records add 44 bytes.
    EXPECT_EQ(r.pipl.size(), rest.size() + 16 + 4 + 16 + 8);
}

struct AddedProperty {
    const char* key;
    walk::Bytes data;
};

// What a host reads from each: the high bit of the first byte for smart filters; the
// largest height and then the largest width, 300,000 each, for big documents.
const AddedProperty kAddedProperties[] = {
    {"flly", {0x80, 0, 0, 0}},
    {"ms32", {0xE0, 0x93, 0x04, 0x00, 0xE0, 0x93, 0x04, 0x00}},
};

TEST_P(ResourceGenerator, SmartFilterAndLargestSizeProperties) {
    const GeneratedResources r = FromDescription();
    ASSERT_EQ(r.error, "");
    for (const AddedProperty& p : kAddedProperties) {
        // PropertyData returns the bytes as stored, low byte first: 300,000 is 0x000493E0 and
        // appears as E0 93 04 00.
        EXPECT_EQ(walk::PropertyData(r.pipl, KeyCode(p.key)), p.data) << p.key;
    }
}

TEST_P(ResourceGenerator, ProgramWritesTheSameBytes) {
    const std::string dir = ::testing::TempDir();
    // The width in the names keeps the runs for 32 and 64 bits from overwriting each other's
    // output.
    const std::string pipl = dir + "resgen_test_pipl" + GetParam().option + ".bin";
    const std::string aete = dir + "resgen_test_aete" + GetParam().option + ".bin";
    // Each path is quoted so that a space in it doesn't split the argument.
    const std::string command = std::string("\"") + KESTRANE_RESGEN_PROGRAM + "\" --width " +
                                GetParam().option + " \"" + KESTRANE_DESCRIPTION + "\" \"" +
                                pipl + "\" \"" + aete + "\"";
    // Stops on a failed run, before files left by an earlier one could be read as its result.
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string piplText = ReadWholeFile(pipl);
    const std::string aeteText = ReadWholeFile(aete);
    EXPECT_TRUE(SameBytes(expected::Bytes(piplText.begin(), piplText.end()),
                          expected::PropertyList(GetParam().bits)));
    EXPECT_TRUE(
        SameBytes(expected::Bytes(aeteText.begin(), aeteText.end()), expected::Terminology()));
    // The comparisons above are EXPECTs, so the files are removed after a mismatch as well.
    std::remove(pipl.c_str());
    std::remove(aete.c_str());
}

INSTANTIATE_TEST_SUITE_P(Widths, ResourceGenerator, ::testing::ValuesIn(kWidths),
                         [](const ::testing::TestParamInfo<Width>& width) {
                             // Gives the suffixes bits32 and bits64; test names may hold only
                             // letters, digits and underscores.
                             return std::string("bits") + width.param.option;
                         });

// A build step that names no width, or a width there is no module for, must stop.
TEST(ResourceGeneratorProgram, RefusesAMissingOrUnknownWidth) {
    const std::string dir = ::testing::TempDir();
    const std::string outputs = " \"" + dir + "resgen_bad_pipl.bin\" \"" + dir +
                                "resgen_bad_aete.bin\"";
    const std::string program = std::string("\"") + KESTRANE_RESGEN_PROGRAM + "\"";
    const std::string description = std::string(" \"") + KESTRANE_DESCRIPTION + "\"";
    // The empty string leaves the option out altogether; 16 is a well-formed number but not one of
    // the module widths.
    for (const std::string& width : {std::string(""), std::string(" --width 16")}) {
        // The complaint is expected, so it is kept out of the test output.
        const std::string command = program + width + description + outputs + " 2>/dev/null";
        EXPECT_NE(std::system(command.c_str()), 0) << command;
    }
}

// The what field becomes the test's name, so it must be unique and free of spaces and punctuation.
struct FaultyDescription {
    const char* what;
    const char* text;
    const char* errorPart;  // the message names the line and the fault
};

class ResourceGeneratorFaults : public ::testing::TestWithParam<FaultyDescription> {};

TEST_P(ResourceGeneratorFaults, AreReportedWithTheirLine) {
    const GeneratedResources r = GenerateResources(GetParam().text, ModuleWidth::bits32);
    // Searches for a part of the message, leaving the rest of its wording free to change.
    EXPECT_NE(r.error.find(GetParam().errorPart), std::string::npos) << r.error;
    // A fault must leave no partial property list, even when the pipl section itself was complete,
    // as in NoTerminology.
    EXPECT_TRUE(r.pipl.empty());
}

const FaultyDescription kFaults[] = {
    {"UnknownItem", "pipl\nproperty \"8BIM\" \"kind\" 0 4\n  word 1\naete\n", "line 3: unknown"},
    {"DataPastTheLength", "pipl\nproperty \"8BIM\" \"kind\" 0 4\n  int32 1 2\naete\n",
     "line 2: data longer"},
    {"TextFillsItsField", "pipl\nproperty \"8BIM\" \"aFLT\" 0 8\n  field 4 \"abcd\"\naete\n",
     "line 3: text does not fit"},
    {"CodeOfThreeCharacters", "pipl\nproperty \"8BIM\" \"kin\" 0 4\naete\n", "line 2:"},
    {"ValueOutOfRange", "pipl\nproperty \"8BIM\" \"mode\" 0 4\n  uint8 256\naete\n",
     "line 3: bad uint8"},
    {"NoTerminology", "pipl\nproperty \"8BIM\" \"kind\" 0 4\n", "needs a pipl and an aete"},
    {"OpenText", "aete\n  pstring \"Kestrane\n", "line 2: unterminated"},
    {"TextOutsideTheCodePage", "pipl\naete\n  pstring \"\xF0\x9F\x98\x80\"\n",
     "line 3: pstring takes one text"},
    {"UndefinedName", "pipl\nproperty \"8BIM\" \"mode\" 0 4\n  uint8 no-such-name\naete\n",
     "line 3: bad uint8"},
    {"NameDefinedTwice", "define a 1\ndefine a 2\npipl\naete\n",
     "line 2: name \"a\" defined twice"},
    {"NumberAsAName", "define 5 1\npipl\naete\n", "line 1: define takes"},
    {"CombinationWithAnEmptyPart", "pipl\nproperty \"8BIM\" \"mode\" 0 4\n  uint8 1|\naete\n",
     "line 3: bad uint8"},
};

INSTANTIATE_TEST_SUITE_P(Descriptions, ResourceGeneratorFaults, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultyDescription>& param_info) {
                             return std::string(param_info.param.what);
                         });

}  // namespace
