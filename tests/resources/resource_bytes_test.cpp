// The generator turns the description into exactly the bytes hosts expect.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "expected_resources.h"
#include "params/script_params.h"
#include "resource_description.h"
#include "resource_walk.h"

namespace {

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Equal bytes, or a message naming the first offset where they differ.
::testing::AssertionResult SameBytes(const expected::Bytes& actual,
                                     const expected::Bytes& wanted) {
    const size_t n = std::min(actual.size(), wanted.size());
    for (size_t i = 0; i < n; ++i) {
        if (actual[i] != wanted[i]) {
            return ::testing::AssertionFailure()
                   << "first difference at offset " << i << ": 0x" << std::hex
                   << int(actual[i]) << " instead of 0x" << int(wanted[i]);
        }
    }
    if (actual.size() != wanted.size()) {
        return ::testing::AssertionFailure()
               << actual.size() << " bytes instead of " << wanted.size();
    }
    return ::testing::AssertionSuccess();
}

GeneratedResources FromDescription() {
    return GenerateResources(ReadWholeFile(KESTRANE_DESCRIPTION));
}

TEST(ResourceGenerator, PropertyListMatchesTheTables) {
    const GeneratedResources r = FromDescription();
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(SameBytes(r.pipl, expected::PropertyList()));
}

TEST(ResourceGenerator, TerminologyMatchesTheTables) {
    const GeneratedResources r = FromDescription();
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(SameBytes(r.aete, expected::Terminology()));
}

TEST(ResourceGenerator, TerminologyDeclaresTheKeysTheScriptingCodeUses) {
    const GeneratedResources r = FromDescription();
    ASSERT_EQ(r.error, "");
    std::vector<uint32_t> keys, types;
    walk::TerminologyParameters(r.aete, &keys, &types);
    const std::vector<uint32_t> wantedKeys = {keyCoarseness, keyScale, keyXOffset, keyYOffset,
                                              keyAntialias};
    const std::vector<uint32_t> wantedTypes = {typeInteger, typeInteger, typeInteger,
                                               typeInteger, typeBoolean};
    EXPECT_EQ(keys, wantedKeys);
    EXPECT_EQ(types, wantedTypes);
}

TEST(ResourceGenerator, EntryPointPropertyNamesPluginMain) {
    const GeneratedResources r = FromDescription();
    ASSERT_EQ(r.error, "");
    const walk::Bytes entry = walk::PropertyData(r.pipl, MakeFourCC('w', 'x', '8', '6'));
    ASSERT_FALSE(entry.empty());
    EXPECT_STREQ(reinterpret_cast<const char*>(entry.data()), "PluginMain");
}

TEST(ResourceGenerator, ProgramWritesTheSameBytes) {
    const std::string dir = ::testing::TempDir();
    const std::string pipl = dir + "resgen_test_pipl.bin";
    const std::string aete = dir + "resgen_test_aete.bin";
    const std::string command = std::string("\"") + KESTRANE_RESGEN_PROGRAM + "\" \"" +
                                KESTRANE_DESCRIPTION + "\" \"" + pipl + "\" \"" + aete + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string piplText = ReadWholeFile(pipl);
    const std::string aeteText = ReadWholeFile(aete);
    EXPECT_TRUE(SameBytes(expected::Bytes(piplText.begin(), piplText.end()),
                          expected::PropertyList()));
    EXPECT_TRUE(SameBytes(expected::Bytes(aeteText.begin(), aeteText.end()),
                          expected::Terminology()));
    std::remove(pipl.c_str());
    std::remove(aete.c_str());
}

struct FaultyDescription {
    const char* what;
    const char* text;
    const char* errorPart;  // the message names the line and the fault
};

class ResourceGeneratorFaults : public ::testing::TestWithParam<FaultyDescription> {};

TEST_P(ResourceGeneratorFaults, AreReportedWithTheirLine) {
    const GeneratedResources r = GenerateResources(GetParam().text);
    EXPECT_NE(r.error.find(GetParam().errorPart), std::string::npos) << r.error;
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
};

INSTANTIATE_TEST_SUITE_P(Descriptions, ResourceGeneratorFaults, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultyDescription>& param_info) {
                             return std::string(param_info.param.what);
                         });

}  // namespace
