// Reader of the description: one item per line, a line split into words, quoted
// words holding texts. Bytes are little-endian as the hosts read them on Windows.
#include "resource_description.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "shift_jis.h"

namespace {

// One word of a line. The quoted flag keeps a text apart from a number, name or keyword with the
// same characters: "32" in quotes is refused as an integer, and a bare word is refused as a text.
struct Word {
    std::string text;
    bool quoted;
};

enum class Section { none, pipl, aete };

// The values given names by define lines.
typedef std::map<std::string, int64_t> Names;

// A property as collected from its lines. The line number is that of its property line, kept
// because data that is too long is noticed only after the whole description has been read.
struct Property {
    std::vector<uint8_t> header;  // vendor, key, id
    int32_t length = 0;
    std::vector<uint8_t> data;
    int line = 0;
};

// What is carried from line to line. The section decides where a data item goes: to the last
// property in pipl, straight to the aete bytes in aete. The names are shared by both sections.
struct Reader {
    ModuleWidth width = ModuleWidth::bits32;
    Section section = Section::none;
    std::vector<Property> properties;
    std::vector<uint8_t> aete;
    Names names;
    bool sawPipl = false;
    bool sawAete = false;
    std::string error;
};

// Low byte first, higher bits dropped, so a negative value comes out in two's complement: -2 gives
// FE FF.
void Put16(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back(uint8_t(v));
    out->push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>* out, uint32_t v) {
    Put16(out, v & 0xFFFFu);
    Put16(out, v >> 16);
}

void PutDouble(std::vector<uint8_t>* out, double d) {
    uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    Put32(out, uint32_t(bits));
    Put32(out, uint32_t(bits >> 32));
}

// Splits a line into words; '#' outside quotes starts a comment.
bool SplitWords(const std::string& line, std::vector<Word>* words, std::string* error) {
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            Word w{"", true};
            ++i;
            while (i < line.size() && line[i] != '"') {
                // A backslash takes the next character literally, which lets a text hold a quote
                // or a backslash. There are no other escapes: \n gives the letter n.
                if (line[i] == '\\' && i + 1 < line.size()) ++i;
                w.text += line[i++];
            }
            if (i >= line.size()) {
                *error = "unterminated text";
                return false;
            }
            ++i;
            words->push_back(w);
        } else {
            Word w{"", false};
            // A bare word ends at a blank or '#', but not at a quote, which becomes part of the
            // word.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                   line[i] != '#') {
                w.text += line[i++];
            }
            words->push_back(w);
        }
    }
    return true;
}

bool ParseInteger(const Word& w, int64_t min, int64_t max, int64_t* value) {
    // An empty word must be refused here: strtoll would stop at once on the terminating zero and
    // look like a full parse of 0.
    if (w.quoted || w.text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    // Base 0 takes the prefix into account: 0x10 is 16 and 010 is octal 8. errno is cleared
    // beforehand because strtoll sets it on overflow but never resets it.
    const long long v = std::strtoll(w.text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    *value = v;
    return true;
}

// A leading letter keeps a name from hiding a number, as names are looked up first. A '|' is
// refused because ParseValue splits there and would never find such a name.
bool IsName(const std::string& text) {
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    return text.find('|') == std::string::npos;
}

// A number, a defined name, or such values joined by '|' (their bits or-ed together),
// in min..max.
bool ParseValue(const Word& w, const Names& names, int64_t min, int64_t max, int64_t* value) {
    if (w.quoted) return false;
    int64_t combined = 0;
    size_t start = 0;
    while (true) {
        const size_t bar = w.text.find('|', start);
        // For the last part bar is npos, and substr cuts the oversized count at the end of the
        // word.
        const std::string part = w.text.substr(start, bar - start);
        int64_t v = 0;
        const Names::const_iterator named = names.find(part);
        if (named != names.end()) {
            v = named->second;
        } else if (!ParseInteger(Word{part, false}, INT64_MIN, INT64_MAX, &v)) {
            return false;
        }
        combined |= v;
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    // The range applies to the combined value, not to each part: 0x80|0x01 is 0x81 and fits a
    // uint8, while -1|5 is -1 and does not.
    if (combined < min || combined > max) return false;
    *value = combined;
    return true;
}

bool ParseReal(const Word& w, double* value) {
    if (w.quoted || w.text.empty()) return false;
    char* end = nullptr;
    *value = std::strtod(w.text.c_str(), &end);
    return *end == '\0';
}

// A four-character code as a little-endian 32-bit value: its characters reversed.
bool PutCode(std::vector<uint8_t>* out, const Word& w) {
    // The size counts bytes of the UTF-8 text, so a character outside ASCII takes up more than one
    // of the four.
    if (!w.quoted || w.text.size() != 4) return false;
    for (int i = 3; i >= 0; --i) out->push_back(uint8_t(w.text[size_t(i)]));
    return true;
}

// Same test as PutCode, but the bytes keep their order: "abcd" is written as abcd, where PutCode
// writes dcba.
bool PutRawFour(std::vector<uint8_t>* out, const Word& w) {
    if (!w.quoted || w.text.size() != 4) return false;
    out->insert(out->end(), w.text.begin(), w.text.end());
    return true;
}

bool ToShiftJis(const Word& w, std::string* bytes) {
    return w.quoted && Utf8ToShiftJis(w.text, bytes);
}

// One data item into out; false with a message when the line is wrong.
bool PutItem(const std::vector<Word>& words, const Names& names, std::vector<uint8_t>* out,
             std::string* error) {
    const std::string& item = words[0].text;
    const size_t n = words.size() - 1;
    // Stores the message and gives false, so that a faulty item can be left with a single return.
    auto fail = [error](const std::string& message) {
        *error = message;
        return false;
    };
    if (item == "int16" || item == "int32" || item == "uint8") {
        if (n == 0) return fail(item + " needs values");
        for (size_t i = 1; i <= n; ++i) {
            int64_t v = 0;
            if (item == "uint8") {
                if (!ParseValue(words[i], names, 0, 0xFF, &v)) return fail("bad uint8 value");
                out->push_back(uint8_t(v));
            } else if (item == "int16") {
                // The range spans the signed and the unsigned reading, so -1 and 0xFFFF are both
                // accepted and both give FF FF. The int32 case below does the same with four
                // bytes.
                if (!ParseValue(words[i], names, -0x8000, 0xFFFF, &v)) {
                    return fail("bad int16 value");
                }
                Put16(out, uint32_t(v));
            } else {
                if (!ParseValue(words[i], names, INT32_MIN, UINT32_MAX, &v)) {
                    return fail("bad int32 value");
                }
                Put32(out, uint32_t(v));
            }
        }
        return true;
    }
    if (item == "double") {
        if (n == 0) return fail("double needs values");
        for (size_t i = 1; i <= n; ++i) {
            double d = 0;
            if (!ParseReal(words[i], &d)) return fail("bad double value");
            PutDouble(out, d);
        }
        return true;
    }
    if (item == "code" || item == "bytes") {
        if (n != 1) return fail(item + " takes one four-character text");
        const bool ok = item == "code" ? PutCode(out, words[1]) : PutRawFour(out, words[1]);
        return ok ? true : fail(item + " takes one four-character text");
    }
    if (item == "pstring" || item == "cstring") {
        std::string bytes;
        if (n != 1 || !ToShiftJis(words[1], &bytes)) return fail(item + " takes one text");
        if (item == "pstring") {
            // The length goes into one byte and counts the converted bytes, not the characters.
            // "abc" becomes 03 61 62 63.
            if (bytes.size() > 255) return fail("pstring longer than 255 bytes");
            out->push_back(uint8_t(bytes.size()));
        }
        out->insert(out->end(), bytes.begin(), bytes.end());
        if (item == "cstring") out->push_back(0);
        return true;
    }
    if (item == "field") {
        int64_t size = 0;
        std::string bytes;
        // The size goes through ParseInteger, so neither defined names nor '|' work here, unlike
        // in the integer items.
        if (n != 2 || !ParseInteger(words[1], 1, 4096, &size) || !ToShiftJis(words[2], &bytes)) {
            return fail("field takes a size and a text");
        }
        // Equal sizes are refused too, which leaves at least one zero after the text: a field of 8
        // holds at most 7 bytes.
        if (int64_t(bytes.size()) >= size) return fail("text does not fit its field");
        out->insert(out->end(), bytes.begin(), bytes.end());
        out->insert(out->end(), size_t(size) - bytes.size(), 0);
        return true;
    }
    if (item == "zeros") {
        int64_t size = 0;
        if (n != 1 || !ParseInteger(words[1], 1, 4096, &size))
            return fail("zeros takes a count");
        out->insert(out->end(), size_t(size), 0);
        return true;
    }
    return fail("unknown item \"" + item + "\"");
}

// The key as written, or for the bare word entry-point the key under which hosts
// of the module's width look for the entry point.
Word PropertyKey(const Word& written, ModuleWidth width) {
    // Only the bare word is replaced. A quoted "entry-point" passes through and is then refused by
    // PutCode, as it is not four bytes long.
    if (written.quoted || written.text != "entry-point") return written;
    // Marked as quoted because PutCode accepts nothing else.
    return Word{width == ModuleWidth::bits64 ? "8664" : "wx86", true};
}

bool StartProperty(Reader* r, const std::vector<Word>& words, int line) {
    Property p;
    p.line = line;
    int64_t id = 0;
    int64_t length = 0;
    // The order of these conditions is the order of the bytes: vendor, then key, are appended to
    // the header as they are checked, and the id follows below, twelve bytes in all.
    if (words.size() != 5 || !PutCode(&p.header, words[1]) ||
        !PutCode(&p.header, PropertyKey(words[2], r->width)) ||
        !ParseInteger(words[3], INT32_MIN, INT32_MAX, &id) ||
        !ParseInteger(words[4], 0, 0x7FFFFFFF, &length)) {
        r->error = "property takes vendor, key, id and length";
        return false;
    }
    Put32(&p.header, uint32_t(id));
    p.length = int32_t(length);
    r->properties.push_back(p);
    return true;
}

// define NAME VALUE: the name stands for the value in the integer items that follow.
bool DefineName(Reader* r, const std::vector<Word>& words) {
    int64_t value = 0;
    // The value may combine names defined on earlier lines, such as A|B; a name defined further
    // down is not known yet.
    if (words.size() != 3 || words[1].quoted || !IsName(words[1].text) ||
        !ParseValue(words[2], r->names, INT64_MIN, INT64_MAX, &value)) {
        r->error = "define takes a name and a value";
        return false;
    }
    // emplace leaves an existing entry alone and reports it, so a second define cannot change a
    // value already used.
    if (!r->names.emplace(words[1].text, value).second) {
        r->error = "name \"" + words[1].text + "\" defined twice";
        return false;
    }
    return true;
}

// Needs at least one word; the caller skips blank and comment lines. A define is handled before
// the section is looked at, so it may stand anywhere, even ahead of the first section.
bool ReadLine(Reader* r, const std::vector<Word>& words, int line) {
    const std::string& first = words[0].text;
    if (!words[0].quoted && first == "define") return DefineName(r, words);
    if (!words[0].quoted && first == "pipl" && words.size() == 1) {
        // The comma expression stores the message and yields false.
        if (r->sawPipl) return (r->error = "second pipl section", false);
        r->section = Section::pipl;
        r->sawPipl = true;
        return true;
    }
    if (!words[0].quoted && first == "aete" && words.size() == 1) {
        if (r->sawAete) return (r->error = "second aete section", false);
        r->section = Section::aete;
        r->sawAete = true;
        return true;
    }
    if (r->section == Section::pipl) {
        if (first == "property") return StartProperty(r, words, line);
        if (r->properties.empty()) return (r->error = "data before the first property", false);
        return PutItem(words, r->names, &r->properties.back().data, &r->error);
    }
    if (r->section == Section::aete) return PutItem(words, r->names, &r->aete, &r->error);
    r->error = "data outside a section";
    return false;
}

// The list header, then every property with its data padded to its length and
// then to a multiple of four.
bool WritePropertyList(const Reader& r, std::vector<uint8_t>* out, std::string* error) {
    // Ten bytes come before the first property: two for the 1, four for the 0 and four for the
    // count.
    Put16(out, 1);
    Put32(out, 0);
    Put32(out, uint32_t(r.properties.size()));
    for (const Property& p : r.properties) {
        // Past this check the data is never longer than the length, so the subtraction for the
        // padding below cannot wrap around.
        if (int64_t(p.data.size()) > p.length) {
            *error = "line " + std::to_string(p.line) +
                     ": data longer than the property's length";
            return false;
        }
        out->insert(out->end(), p.header.begin(), p.header.end());
        Put32(out, uint32_t(p.length));
        out->insert(out->end(), p.data.begin(), p.data.end());
        // The length written above is the stated one, without this rounding. Length 5 with 3 bytes
        // of data: 5 is written, padded becomes 8, and 5 zeros follow the data.
        size_t padded = size_t(p.length);
        while (padded % 4 != 0) ++padded;
        out->insert(out->end(), padded - p.data.size(), 0);
    }
    return true;
}

}  // namespace

GeneratedResources GenerateResources(const std::string& text, ModuleWidth width) {
    GeneratedResources result;
    Reader reader;
    // Set before any line is read, since StartProperty picks the entry point key as it meets the
    // property.
    reader.width = width;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so the number in a message matches the one an editor
        // shows.
        ++number;
        std::vector<Word> words;
        if (!SplitWords(line, &words, &reader.error) ||
            (!words.empty() && !ReadLine(&reader, words, number))) {
            result.error = "line " + std::to_string(number) + ": " + reader.error;
            return result;
        }
    }
    // Can be checked only after the last line, as the sections may come in either order.
    if (!reader.sawPipl || !reader.sawAete) {
        result.error = "the description needs a pipl and an aete section";
        return result;
    }
    if (!WritePropertyList(reader, &result.pipl, &result.error)) {
        // Properties ahead of the faulty one have already been written, so the partial list is
        // dropped and an error comes with no bytes.
        result.pipl.clear();
        return result;
    }
    result.aete = reader.aete;
    return result;
}
