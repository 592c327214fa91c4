// The PIPL and AETE bytes that hosts must find in the module, assembled field by field
// from the layout tables of the two resources. Test-only; shared by the native
// generator test and the Windows test that reads the resources from the built module.
#ifndef KESTRANE_TESTS_EXPECTED_RESOURCES_H
#define KESTRANE_TESTS_EXPECTED_RESOURCES_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace expected {

typedef std::vector<uint8_t> Bytes;

// Shift_JIS of the three Japanese parameter names.
inline const char* CoarsenessName() { return "\x97\xb1\x93\x78"; }  // 粒度
inline const char* ScaleName() { return "\x94\x7b\x97\xa6"; }       // 倍率
// アンチエイリアス
inline const char* AntialiasName() {
    return "\x83\x41\x83\x93\x83\x60\x83\x47\x83\x43\x83\x8a\x83\x41\x83\x58";
}

inline void Int16(Bytes* b, int v) {
    b->push_back(uint8_t(v & 0xFF));
    b->push_back(uint8_t((v >> 8) & 0xFF));
}

inline void Int32(Bytes* b, int64_t v) {
    const uint32_t u = uint32_t(v);
    for (int shift = 0; shift < 32; shift += 8) b->push_back(uint8_t(u >> shift));
}

inline void Real(Bytes* b, double d) {
    uint8_t raw[8];
    std::memcpy(raw, &d, 8);  // both builds are little-endian IEEE doubles
    b->insert(b->end(), raw, raw + 8);
}

inline void Chars(Bytes* b, const char* text) {
    b->insert(b->end(), text, text + std::strlen(text));
}

inline void Zeros(Bytes* b, size_t n) { b->insert(b->end(), n, 0); }

// A code stored as a little-endian 32-bit value: its four characters backwards.
inline void Code(Bytes* b, const char* code) {
    for (int i = 3; i >= 0; --i) b->push_back(uint8_t(code[i]));
}

inline void Counted(Bytes* b, const char* text) {
    b->push_back(uint8_t(std::strlen(text)));
    Chars(b, text);
}

inline void Property(Bytes* b, const char* key, int32_t id, const Bytes& data) {
    Code(b, "8BIM");
    Code(b, key);
    Int32(b, id);
    Int32(b, int64_t(data.size()));
    b->insert(b->end(), data.begin(), data.end());
}

inline Bytes Padded(Bytes data, size_t length) {
    data.resize(length, 0);
    return data;
}

inline Bytes AfterEffectsParameter(const char* name, int kind, double low, double high) {
    Bytes d;
    Chars(&d, name);
    d.resize(32, 0);
    Int32(&d, 0);
    Int32(&d, 2);
    Int32(&d, kind);
    Real(&d, low);
    Real(&d, high);
    Real(&d, low);
    Real(&d, high);
    Int32(&d, 10);
    Int32(&d, 2);
    Zeros(&d, 16);
    return d;
}

// Every image mode a host names in the mode flags or the enable expression, and
// whether the filter takes it: grey, RGB and the print modes, in 8 and 16 bits.
struct ImageModeEntry {
    const char* enableName;
    int flagByte;  // -1: the mode has no flag
    uint8_t flagBit;
    bool taken;
};

const ImageModeEntry kImageModes[] = {
    {"BitmapMode", 0, 0x80, false},
    {"GrayScaleMode", 0, 0x40, true},
    {"IndexedMode", 0, 0x20, false},
    {"RGBMode", 0, 0x10, true},
    {"CMYKMode", 0, 0x08, true},
    {"HSLMode", 0, 0x04, false},
    {"HSBMode", 0, 0x02, false},
    {"MultichannelMode", 0, 0x01, true},
    {"DuotoneMode", 1, 0x80, true},
    {"LabMode", 1, 0x40, false},
    {"Gray16Mode", 1, 0x20, true},
    {"RGB48Mode", 1, 0x10, true},
    {"Lab48Mode", 1, 0x08, false},
    {"CMYK64Mode", 1, 0x04, true},
    {"DeepMultichannelMode", 1, 0x02, true},
    {"Duotone16Mode", 1, 0x01, true},
    {"RGB96Mode", -1, 0, false},
    {"Gray32Mode", -1, 0, false},
};

// The mode flags: the taken modes' bits, the last two bytes zero.
inline Bytes ModeFlags() {
    Bytes flags(4, 0);
    for (const ImageModeEntry& m : kImageModes)
        if (m.taken && m.flagByte >= 0) flags[size_t(m.flagByte)] |= m.flagBit;
    return flags;
}

inline const char* EnableExpression() {
    return "in (PSHOP_ImageMode, GrayScaleMode, RGBMode, CMYKMode, MultichannelMode, "
           "DuotoneMode, Gray16Mode, RGB48Mode, CMYK64Mode, DeepMultichannelMode, "
           "Duotone16Mode)";
}

// The key hosts look up the entry point by: "wx86" for 32-bit, "8664" for 64-bit modules.
inline const char* EntryPointKey(int moduleBits) { return moduleBits == 64 ? "8664" : "wx86"; }

// The sixteen properties that come before smart filters and big documents, of the
// given width (32 or 64), with the given mode flags and enable expression; the widths
// differ only in the entry point's key.
inline Bytes PropertyListWith(int moduleBits, const Bytes& modeFlags,
                              const std::string& enableExpression) {
    Bytes b;
    Int16(&b, 1);
    Int32(&b, 0);
    Int32(&b, 16);

    Bytes kind;
    Code(&kind, "8BFM");
    Property(&b, "kind", 0, kind);

    Bytes name;
    Counted(&name, "Kestrane...");
    Property(&b, "name", 0, Padded(name, 16));

    Bytes category;
    Counted(&category, "ZembroPlug");
    Property(&b, "catg", 0, Padded(category, 12));

    Bytes version;
    Int32(&version, 0x00040000);
    Property(&b, "vers", 0, version);

    Bytes entry;
    Chars(&entry, "PluginMain");
    Property(&b, EntryPointKey(moduleBits), 0, Padded(entry, 12));

    Bytes terminology;
    Int32(&terminology, 0);
    Chars(&terminology, "A0gr");
    Chars(&terminology, "Girt");
    Int16(&terminology, 16000);
    Chars(&terminology, "zembro Kestrane");
    Property(&b, "hstm", 0, Padded(terminology, 36));

    Property(&b, "mode", 0, modeFlags);

    Bytes enable;
    Chars(&enable, enableExpression.c_str());
    Property(&b, "enbl", 0, Padded(enable, (enableExpression.size() + 4) / 4 * 4));

    Bytes cases;
    for (int filterCase = 1; filterCase <= 7; ++filterCase) {
        const uint8_t flags1 = filterCase <= 3 ? 1 : 6;
        const uint8_t entryBytes[4] = {1, 1, flags1, 0};
        cases.insert(cases.end(), entryBytes, entryBytes + 4);
    }
    Property(&b, "fici", 0, cases);

    Bytes filterInfo;
    for (int v : {1, 0, 0, 64, 5}) Int32(&filterInfo, v);
    Bytes filterName;
    Chars(&filterName, "Kestrane");
    filterName.resize(48, 0);
    filterInfo.insert(filterInfo.end(), filterName.begin(), filterName.end());
    Property(&b, "aFLT", 0, filterInfo);

    Property(&b, "aPAR", 0, AfterEffectsParameter(CoarsenessName(), 2, -100, 100));
    Property(&b, "aPAR", 1, AfterEffectsParameter(ScaleName(), 2, 1, 10));
    Property(&b, "aPAR", 2, AfterEffectsParameter("X", 2, -1000, 1000));
    Property(&b, "aPAR", 3, AfterEffectsParameter("Y", 2, -1000, 1000));
    Property(&b, "aPAR", 4, AfterEffectsParameter(AntialiasName(), 0, 0, 1));

    Bytes globalFlags;
    Int32(&globalFlags, 0x00385FFC);
    Property(&b, "eGLO", 0, globalFlags);
    return b;
}

// Those sixteen with the module's mode flags and enable expression.
inline Bytes PropertyListBeforeBigDocuments(int moduleBits) {
    return PropertyListWith(moduleBits, ModeFlags(), EnableExpression());
}

// The two properties that follow those sixteen: smart filters, then the largest
// document size (height, then width).
inline Bytes SmartFilterAndSizeProperties() {
    Bytes b;
    Bytes layers = {0x80, 0, 0, 0};
    Property(&b, "flly", 0, layers);
    Bytes largest;
    Int32(&largest, 300000);
    Int32(&largest, 300000);
    Property(&b, "ms32", 0, largest);
    return b;
}

// The property list of the module of the given width: the sixteen, then the two.
inline Bytes PropertyList(int moduleBits) {
    Bytes b = PropertyListBeforeBigDocuments(moduleBits);
    b[6] = 18;  // the count, little-endian at offset 6
    const Bytes added = SmartFilterAndSizeProperties();
    b.insert(b.end(), added.begin(), added.end());
    return b;
}

inline void TerminologyParameter(Bytes* b, const char* name, const char* key, const char* type) {
    Counted(b, name);
    Code(b, key);
    Code(b, type);
    Counted(b, name);
    Int16(b, 0);
}

inline Bytes Terminology() {
    Bytes b;
    Int16(&b, 1);
    b.push_back(1);
    b.push_back(0);
    Int16(&b, 0);
    Int16(&b, 0);
    Int16(&b, 1);

    Counted(&b, "zembro");
    Counted(&b, "Kestrane");
    Chars(&b, "A0gr");
    Int16(&b, 1);
    Int16(&b, 1);
    Int16(&b, 1);

    Counted(&b, "Kestrane");
    Counted(&b, "Kestrane");
    Chars(&b, "A0gr");
    Chars(&b, "Girt");
    Code(&b, "null");
    Counted(&b, "");
    Int16(&b, 0);
    Chars(&b, "RmI#");
    Counted(&b, "");
    Int16(&b, 0xB000);
    Int16(&b, 5);

    TerminologyParameter(&b, CoarsenessName(), "Coar", "long");
    TerminologyParameter(&b, ScaleName(), "Scl ", "long");
    TerminologyParameter(&b, "X", "xpos", "long");
    TerminologyParameter(&b, "Y", "ypos", "long");
    TerminologyParameter(&b, AntialiasName(), "Anti", "bool");

    Int16(&b, 0);
    Int16(&b, 0);
    Int16(&b, 0);
    return b;
}

}  // namespace expected

#endif
