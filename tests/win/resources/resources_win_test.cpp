// The resources of the built module, read the way a host reads them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "expected_resources.h"
#include "host/host_interface.h"
#include "kestrane_version.h"
#include "mode_checks.h"
#include "module_width.h"
#include "resource_walk.h"

namespace {

// The primary language fills the low ten bits and the sublanguage the bits above: 0x11 + (1 << 10)
// is 1041, and 0x09 + (1 << 10) is 1033.
const WORD kJapanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);   // 1041
const WORD kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);  // 1033

// Loads the module once for a whole suite and keeps handle and path in statics that the tests
// share. VersionBlock inherits the suite functions, so its suite loads and frees the module on its
// own.
class ModuleResources : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* path = std::getenv("KESTRANE_MODULE");
        ASSERT_NE(path, nullptr) << "KESTRANE_MODULE names the module under test";
        modulePath = path;
        // Loaded as an ordinary library and not as a data file, since one test looks up an
        // exported function with GetProcAddress.
        module = LoadLibraryA(path);
        ASSERT_NE(module, nullptr) << "cannot load " << path;
    }
    static void TearDownTestSuite() {
        if (module) FreeLibrary(module);
        module = nullptr;
    }
    // Stops the test when the load has failed: with a null module the resource functions would
    // search the test program itself.
    void SetUp() override { ASSERT_NE(module, nullptr); }

    // Copies a resource out of the module, so the bytes stay valid whatever happens to the module
    // later. A resource that isn't found gives an empty vector, which is why tests assert that the
    // bytes aren't empty before they index them. Handles from LoadResource need no release.
    static std::vector<uint8_t> Resource(const char* type, const char* name,
                                         WORD language = kJapanese) {
        HRSRC found = FindResourceExA(module, type, name, language);
        if (!found) return {};
        HGLOBAL loaded = LoadResource(module, found);
        const uint8_t* data = static_cast<const uint8_t*>(LockResource(loaded));
        return std::vector<uint8_t>(data, data + SizeofResource(module, found));
    }

    // String id of the table of that language: sixteen counted strings a block.
    static std::wstring TableString(int id, WORD language) {
        const std::vector<uint8_t> block = Resource(MAKEINTRESOURCEA(6),
                                                    MAKEINTRESOURCEA(id / 16 + 1), language);
        // Strings have no index, so the ones before the wanted one are stepped over, each taking
        // two bytes of length and two per character; an unused id takes just the two length bytes.
        // Id 16992 is entry 0 of block 1063, while 16990 is entry 14 of block 1062, so fourteen
        // strings are skipped.
        size_t at = 0;
        for (int i = 0; i < id % 16 && at + 1 < block.size(); ++i)
            at += 2 + 2 * size_t(block[at] | block[at + 1] << 8);
        // Reached when the block is absent or ends too early. An entry of length zero gives an
        // empty string instead, so the two cases can be told apart.
        if (at + 1 >= block.size()) return L"<missing>";
        const size_t length = block[at] | block[at + 1] << 8;
        // The checked at() throws if the length runs past the block, which fails the test instead
        // of reading beyond the data.
        std::wstring text;
        for (size_t k = 0; k < length; ++k)
            text += wchar_t(block.at(at + 2 + 2 * k) | block.at(at + 3 + 2 * k) << 8);
        return text;
    }

    static HMODULE module;
    static std::string modulePath;
};

HMODULE ModuleResources::module = nullptr;
std::string ModuleResources::modulePath;

TEST_F(ModuleResources, PropertyListHasTheExpectedBytes) {
    EXPECT_EQ(Resource("PIPL", MAKEINTRESOURCEA(16000)), expected::PropertyList(ModuleBits()));
}

TEST_F(ModuleResources, ModeFlagsAndEnableExpressionNameExactlyTheTakenModes) {
    const std::vector<uint8_t> pipl = Resource("PIPL", MAKEINTRESOURCEA(16000));
    EXPECT_TRUE(expected::FlagsNameTheTakenModes(pipl));
    EXPECT_TRUE(expected::ExpressionNamesTheTakenModes(pipl));
}

// The module found by a host that knows neither smart filters nor big documents: with
// flly and ms32 taken out, the list is byte for byte the one it was before them.
TEST_F(ModuleResources, PropertyListWithoutSmartFilterAndSizeIsAsBefore) {
    const std::vector<uint8_t> pipl = Resource("PIPL", MAKEINTRESOURCEA(16000));
    // Ends the test here when the resource is missing, before the walk functions are handed an
    // empty list.
    ASSERT_FALSE(pipl.empty());
    const uint32_t flly = MakeFourCC('f', 'l', 'l', 'y');
    const uint32_t ms32 = MakeFourCC('m', 's', '3', '2');
    EXPECT_EQ(walk::PropertyListWithout(pipl, {flly, ms32}),
              expected::PropertyListBeforeBigDocuments(ModuleBits()));
    EXPECT_EQ(walk::PropertyData(pipl, flly), (std::vector<uint8_t>{0x80, 0, 0, 0}));
    EXPECT_EQ(walk::PropertyData(pipl, ms32),
              (std::vector<uint8_t>{0xE0, 0x93, 0x04, 0x00, 0xE0, 0x93, 0x04, 0x00}));
}

TEST_F(ModuleResources, TerminologyHasTheExpectedBytes) {
    EXPECT_EQ(Resource("AETE", MAKEINTRESOURCEA(16000)), expected::Terminology());
}

TEST_F(ModuleResources, EntryPointOfThePropertyListIsExported) {
    const std::vector<uint8_t> pipl = Resource("PIPL", MAKEINTRESOURCEA(16000));
    ASSERT_FALSE(pipl.empty());
    // The key a host of this build's width reads: "wx86" on 32-bit, "8664" on x64.
    const char* key = expected::EntryPointKey(ModuleBits());
    const std::vector<uint8_t> entry = walk::PropertyData(
        pipl, MakeFourCC(key[0], key[1], key[2], key[3]));
    ASSERT_FALSE(entry.empty()) << key;
    // The property's data is read as a C string, so it has to carry its own terminating zero.
    const char* name = reinterpret_cast<const char*>(entry.data());
    EXPECT_STREQ(name, "PluginMain");
    // Looks up the name taken from the property list, not a literal, so that the list and the
    // export table are checked against each other.
    EXPECT_NE(reinterpret_cast<void*>(GetProcAddress(module, name)), nullptr);
}

// ---- version block -------------------------------------------------------------

class VersionBlock : public ModuleResources {
protected:
    void SetUp() override {
        ModuleResources::SetUp();
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA(modulePath.c_str(), &ignored);
        ASSERT_GT(size, 0u);
        block.resize(size);
        ASSERT_TRUE(GetFileVersionInfoA(modulePath.c_str(), 0, size, block.data()));
    }
    // A string of the block of one language ("041104b0" Japanese, "040904b0" English).
    std::string Value(const char* language, const char* name) {
        const std::string query = std::string("\\StringFileInfo\\") + language + "\\" + name;
        char* text = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&text),
                            &length)) {
            return "<missing>";
        }
        return length == 0 ? std::string() : std::string(text);
    }
    std::vector<char> block;
};

TEST_F(VersionBlock, IsTaggedJapanese) {
    // No language is passed, so Resource asks for its default, Japanese.
    EXPECT_FALSE(Resource(MAKEINTRESOURCEA(16), MAKEINTRESOURCEA(1)).empty());
}

TEST_F(VersionBlock, NumbersAreTheProjectVersion) {
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &length));
    const DWORD high = MAKELONG(KESTRANE_VERSION_MINOR, KESTRANE_VERSION_MAJOR);
    const DWORD low = MAKELONG(0, KESTRANE_VERSION_PATCH);
    EXPECT_EQ(info->dwFileVersionMS, high);
    EXPECT_EQ(info->dwFileVersionLS, low);
    EXPECT_EQ(info->dwProductVersionMS, high);
    EXPECT_EQ(info->dwProductVersionLS, low);
}

TEST_F(VersionBlock, StringsNameTheProduct) {
    const struct {
        const char* name;
        const char* value;
    } wanted[] = {
        {"CompanyName", ""},
        {"FileDescription", "Kestrane"},
        {"FileVersion", KESTRANE_VERSION_TEXT},
        {"InternalName", "Kestrane"},
        {"LegalCopyright", "Copyright (C) 2004-2005 Zembro"},
        {"OriginalFilename", ModuleFileName()},
        {"ProductName", "Kestrane"},
        {"ProductVersion", KESTRANE_VERSION_TEXT},
    };
    for (const char* language : {"041104b0", "040904b0"}) {
        for (const auto& w : wanted) {
            EXPECT_EQ(Value(language, w.name), w.value) << language << " " << w.name;
        }
    }
}

TEST_F(VersionBlock, TranslationsAreJapaneseThenEnglishUnicode) {
    WORD* pairs = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&pairs), &length));
    ASSERT_EQ(length, 8u);
    EXPECT_EQ(pairs[0], 0x0411);
    EXPECT_EQ(pairs[1], 0x04B0);
    EXPECT_EQ(pairs[2], 0x0409);
    EXPECT_EQ(pairs[3], 0x04B0);
}

// ---- string table --------------------------------------------------------------

TEST_F(ModuleResources, StringTableHoldsTheWarningTexts) {
    // Strings live in blocks of sixteen; block n + 1 holds ids 16n to 16n + 15.
    EXPECT_FALSE(Resource(MAKEINTRESOURCEA(6), MAKEINTRESOURCEA(16992 / 16 + 1)).empty());
    // Compared as stored, with the ^1 still in the text.
    EXPECT_EQ(TableString(16992, kJapanese),
              L"このホストは advanceState に対応していません (フィルタインターフェース ^1 "
              L"以降が必要です)。\nThis host lacks advanceState (filter interface ^1 or "
              L"later is required).");
    EXPECT_EQ(TableString(16990, kJapanese),
              L"Kestrane: ホストの機能が足りません / The host lacks a required feature");
}

TEST_F(ModuleResources, StringTableHasTheWarningTextsInEnglish) {
    EXPECT_EQ(TableString(16992, kEnglish),
              L"This host lacks advanceState (filter interface ^1 or later is required).");
    EXPECT_EQ(TableString(16990, kEnglish), L"Kestrane: The host lacks a required feature");
}

// ---- dialog templates ----------------------------------------------------------

// Reads the little-endian words of a template in order.
struct TemplateReader {
    // A reference, so the vector has to outlive the reader.
    const std::vector<uint8_t>& bytes;
    // Byte offset from the start of the template; AlignDword rounds relative to that start.
    size_t at;

    uint16_t Word() {
        // at() throws past the end, so a template cut short fails the test.
        const uint16_t w = uint16_t(bytes.at(at) | bytes.at(at + 1) << 8);
        at += 2;
        return w;
    }
    uint32_t Dword() {
        // The low word is read in a statement of its own: within one expression the order of the
        // two Word() calls would be unspecified, and the halves could be swapped.
        const uint32_t low = Word();
        return low | uint32_t(Word()) << 16;
    }
    int16_t Short() { return int16_t(Word()); }
    uint8_t Byte() { return bytes.at(at++); }
    std::wstring Text() {
        std::wstring s;
        // The loop also consumes the terminating zero, leaving the reader on the field after the
        // text.
        for (uint16_t c = Word(); c != 0; c = Word()) s += wchar_t(c);
        return s;
    }
    // A name or an ordinal: 0xFFFF then the number, written as "#number".
    std::wstring NameOrOrdinal() {
        // The bytes FF FF 80 00 read as "#128". A lone zero word, which stands for no menu or the
        // default class, falls through to Text() and gives an empty string.
        if (bytes.at(at) == 0xFF && bytes.at(at + 1) == 0xFF) {
            at += 2;
            return L"#" + std::to_wstring(Word());
        }
        return Text();
    }
    // Rounds up to a multiple of four: 41 becomes 44, and 44 stays.
    void AlignDword() { at = (at + 3) & ~size_t(3); }
};

// Window class names don't depend on case, so both sides are lowered before comparing; ordinals
// such as "#130" pass unchanged.
std::wstring Lowered(std::wstring s) {
    for (wchar_t& c : s) c = wchar_t(towlower(c));
    return s;
}

// One control as a classic template stores it, with position and size in dialog units.
struct ExpectedControl {
    uint16_t id;
    const wchar_t* windowClass;  // "#128" button, "#129" edit, "#130" static, or a name
    DWORD style;
    int16_t x, y, cx, cy;
    const wchar_t* text;
};

const DWORD kChild = WS_CHILD | WS_VISIBLE;
const DWORD kSlider = 0x0010 /* TBS_NOTICKS */ | kChild;
const DWORD kBox = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | kChild;
const DWORD kLabel = SS_LEFT | WS_GROUP | kChild;

// The rows follow the order of the controls in the template, which is also the tab order, not the
// order of ids: the tests read both in step. The table serves both languages, and the English test
// replaces some of the texts.
const ExpectedControl kParameterDialog[] = {
    {1, L"#128", BS_DEFPUSHBUTTON | WS_TABSTOP | kChild, 94, 7, 50, 14, L"OK"},
    {2, L"#128", BS_PUSHBUTTON | WS_TABSTOP | kChild, 94, 24, 50, 14, L"ｷｬﾝｾﾙ"},
    {1009, L"#128", BS_GROUPBOX | kChild, 6, 94, 137, 111, L"オプション"},
    {1019, L"msctls_trackbar32", kSlider, 31, 105, 80, 15, L"Slider1"},
    {1012, L"msctls_trackbar32", kSlider, 31, 125, 80, 15, L"Slider1"},
    {1015, L"msctls_trackbar32", kSlider, 31, 145, 80, 15, L"Slider1"},
    {1018, L"msctls_trackbar32", kSlider, 31, 165, 80, 15, L"Slider1"},
    {1020, L"#129", kBox, 111, 107, 28, 12, L""},
    {1011, L"#129", kBox, 111, 127, 28, 12, L""},
    {1014, L"#129", kBox, 111, 147, 28, 12, L""},
    {1017, L"#129", kBox, 111, 167, 28, 12, L""},
    {1007, L"#130", SS_BLACKFRAME | SS_NOTIFY | kChild, 7, 7, 64, 64, L""},
    {1002, L"#128", BS_PUSHBUTTON | WS_TABSTOP | kChild, 11, 74, 13, 15, L"+"},
    {1003, L"#128", BS_PUSHBUTTON | WS_TABSTOP | kChild, 53, 74, 13, 15, L"-"},
    {1008, L"#130", SS_CENTER | SS_CENTERIMAGE | WS_GROUP | kChild, 27, 74, 24, 15, L"100%"},
    {1010, L"#130", kLabel, 11, 129, 19, 8, L"Scale"},
    {1013, L"#130", kLabel, 11, 149, 17, 8, L"XPos"},
    {1016, L"#130", kLabel, 11, 169, 17, 8, L"YPos"},
    {1021, L"#130", kLabel, 11, 109, 20, 8, L"Coars"},
    {1022, L"#128", BS_AUTOCHECKBOX | WS_TABSTOP | kChild, 35, 187, 95, 10, L"Antialias"},
};

TEST_F(ModuleResources, ParameterDialogTemplate) {
    const std::vector<uint8_t> bytes = Resource(MAKEINTRESOURCEA(5), MAKEINTRESOURCEA(102));
    ASSERT_FALSE(bytes.empty());
    TemplateReader r{bytes, 0};
    // An extended template has 0xFFFF in its second word, where a classic one has the high half of
    // its style. The two layouts differ from there on, so this is settled before the fields are
    // read.
    ASSERT_FALSE(bytes[2] == 0xFF && bytes[3] == 0xFF) << "classic template expected";
    EXPECT_EQ(r.Dword(), DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT));
    EXPECT_EQ(r.Dword(), 0u);  // extended style
    const uint16_t count = r.Word();
    // Fatal, because the loop below takes its number of controls from the table and would
    // otherwise read past the template or leave controls unread.
    ASSERT_EQ(count, sizeof kParameterDialog / sizeof kParameterDialog[0]);
    // The position is read just to move on; the size after it is compared.
    r.Short();
    r.Short();
    EXPECT_EQ(r.Short(), 151);
    EXPECT_EQ(r.Short(), 209);
    EXPECT_EQ(r.NameOrOrdinal(), L"");  // no menu
    EXPECT_EQ(r.NameOrOrdinal(), L"");  // the dialog class
    EXPECT_EQ(r.Text(), L"ﾀﾞｲｱﾛｸﾞ");
    // Point size and typeface follow the caption only because the style has DS_SETFONT.
    EXPECT_EQ(r.Word(), 9);
    EXPECT_EQ(r.Text(), L"ＭＳ Ｐゴシック");

    for (const ExpectedControl& c : kParameterDialog) {
        SCOPED_TRACE(c.id);
        // Each control starts on a four-byte boundary, while the texts before it can end on any
        // even offset.
        r.AlignDword();
        EXPECT_EQ(r.Dword(), c.style);
        EXPECT_EQ(r.Dword(), 0u);
        EXPECT_EQ(r.Short(), c.x);
        EXPECT_EQ(r.Short(), c.y);
        EXPECT_EQ(r.Short(), c.cx);
        EXPECT_EQ(r.Short(), c.cy);
        EXPECT_EQ(r.Word(), c.id);
        EXPECT_EQ(Lowered(r.NameOrOrdinal()), Lowered(c.windowClass));
        EXPECT_EQ(r.NameOrOrdinal(), c.text);
        // The last word counts the bytes of creation data; they are stepped over so that the next
        // control is found.
        const uint16_t extra = r.Word();
        r.at += extra;
    }
}

// The English template: the same controls, styles and tab order, English texts.
TEST_F(ModuleResources, ParameterDialogTemplateInEnglish) {
    const std::vector<uint8_t> bytes = Resource(MAKEINTRESOURCEA(5), MAKEINTRESOURCEA(102),
                                                kEnglish);
    ASSERT_FALSE(bytes.empty());
    TemplateReader r{bytes, 0};
    EXPECT_EQ(r.Dword(), DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT));
    EXPECT_EQ(r.Dword(), 0u);
    const uint16_t count = r.Word();
    ASSERT_EQ(count, sizeof kParameterDialog / sizeof kParameterDialog[0]);
    // Four 16-bit values, left unchecked here, so the English layout may have its own measures.
    r.at += 8;  // position and size
    EXPECT_EQ(r.NameOrOrdinal(), L"");
    EXPECT_EQ(r.NameOrOrdinal(), L"");
    EXPECT_EQ(r.Text(), L"Kestrane");
    EXPECT_EQ(r.Word(), 8);
    EXPECT_EQ(r.Text(), L"MS Shell Dlg");
    const struct {
        uint16_t id;
        const wchar_t* text;
    } english[] = {
        {1, L"OK"},          {2, L"Cancel"},      {1009, L"Options"},    {1010, L"Scale"},
        {1013, L"X offset"}, {1016, L"Y offset"}, {1021, L"Coarseness"}, {1022, L"Antialias"}};
    for (const ExpectedControl& c : kParameterDialog) {
        SCOPED_TRACE(c.id);
        r.AlignDword();
        EXPECT_EQ(r.Dword(), c.style);
        EXPECT_EQ(r.Dword(), 0u);
        // Skips the control's position and size, again four 16-bit values.
        r.at += 8;
        EXPECT_EQ(r.Word(), c.id);
        EXPECT_EQ(Lowered(r.NameOrOrdinal()), Lowered(c.windowClass));
        // Starts from the Japanese template's text and replaces it when the id is listed above:
        // 1013 turns from "XPos" into "X offset", while 1019 keeps "Slider1".
        std::wstring text = c.text;
        for (const auto& e : english)
            if (e.id == c.id) text = e.text;
        EXPECT_EQ(r.NameOrOrdinal(), text);
        const uint16_t extra = r.Word();
        r.at += extra;
    }
}

TEST_F(ModuleResources, AboutBoxTemplateInEnglish) {
    const std::vector<uint8_t> bytes = Resource(MAKEINTRESOURCEA(5), MAKEINTRESOURCEA(101),
                                                kEnglish);
    ASSERT_FALSE(bytes.empty());
    TemplateReader r{bytes, 0};
    // Words 1 and 0xFFFF mark the extended format. This test stops at the number of controls;
    // measures and texts are compared in the Japanese template alone.
    EXPECT_EQ(r.Word(), 1);
    EXPECT_EQ(r.Word(), 0xFFFF);
    r.Dword();
    EXPECT_EQ(r.Dword(), 0u);
    EXPECT_EQ(r.Dword(), DWORD(WS_POPUP | DS_MODALFRAME | DS_SETFONT));
    EXPECT_EQ(r.Word(), 1);
}

TEST_F(ModuleResources, AboutBoxTemplate) {
    const std::vector<uint8_t> bytes = Resource(MAKEINTRESOURCEA(5), MAKEINTRESOURCEA(101));
    ASSERT_FALSE(bytes.empty());
    TemplateReader r{bytes, 0};
    EXPECT_EQ(r.Word(), 1);       // version of the extended format
    EXPECT_EQ(r.Word(), 0xFFFF);  // its signature
    r.Dword();                    // help id
    EXPECT_EQ(r.Dword(), 0u);     // extended style
    EXPECT_EQ(r.Dword(), DWORD(WS_POPUP | DS_MODALFRAME | DS_SETFONT));
    // Fatal, since the rest of the test reads that one control.
    ASSERT_EQ(r.Word(), 1);  // one control
    r.Short();
    r.Short();
    EXPECT_EQ(r.Short(), 162);
    EXPECT_EQ(r.Short(), 100);
    EXPECT_EQ(r.NameOrOrdinal(), L"");
    EXPECT_EQ(r.NameOrOrdinal(), L"");
    EXPECT_EQ(r.Text(), L"");  // no caption
    // The extended format puts weight, italic and character set between point size and typeface.
    // The last two are single bytes, so together they keep the typeface on an even offset.
    EXPECT_EQ(r.Word(), 9);    // points
    EXPECT_EQ(r.Word(), 0);    // weight
    EXPECT_EQ(r.Byte(), 0);    // italic
    EXPECT_EQ(r.Byte(), 1);    // character set
    EXPECT_EQ(r.Text(), L"ＭＳ Ｐゴシック");

    r.AlignDword();
    r.Dword();  // help id
    // In the extended format the extended style comes before the style, the reverse of the classic
    // order that the parameter dialog uses.
    EXPECT_EQ(r.Dword(), DWORD(WS_EX_ACCEPTFILES));
    EXPECT_EQ(r.Dword(), DWORD(SS_CENTER | WS_GROUP | WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(r.Short(), 7);
    EXPECT_EQ(r.Short(), 7);
    EXPECT_EQ(r.Short(), 148);
    EXPECT_EQ(r.Short(), 86);
    // The id takes 32 bits here, against 16 in a classic template; reading a word would shift the
    // class and text after it.
    EXPECT_EQ(r.Dword(), 1001u);
    EXPECT_EQ(r.NameOrOrdinal(), L"#130");
    EXPECT_EQ(r.NameOrOrdinal(), L"");
}

}  // namespace
