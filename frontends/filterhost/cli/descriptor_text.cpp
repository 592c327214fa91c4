// Text form of recorded descriptors and the --set syntax.
#include "descriptor_text.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host_interface.h"

std::string FourCCText(uint32_t code) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) text[size_t(i)] = char((code >> (24 - 8 * i)) & 0xFF);
    return text;
}

bool TextToFourCC(const std::string& text, uint32_t* code) {
    if (text.size() != 4) return false;
    *code = MakeFourCC(text[0], text[1], text[2], text[3]);
    return true;
}

static bool ParseInteger(const std::string& text, int32_t* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long long v = strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    *value = int32_t(v);
    return true;
}

static bool ParseValue(const std::string& text, DescriptorEntry* entry) {
    if (text == "true" || text == "false") {
        entry->type = typeBoolean;
        entry->value = text == "true" ? 1 : 0;
        return true;
    }
    entry->type = typeInteger;
    return ParseInteger(text, &entry->value);
}

// The module's parameters by name, each with the type its descriptor key holds and,
// for integers, the range its dialog offers: a value outside it would be stored cut to
// 16 bits (-99999 becomes 31073), so --set refuses it.
struct NamedParameter {
    const char* name;
    const char* code;
    uint32_t type;
    int32_t min;
    int32_t max;
};

const NamedParameter kNamedParameters[] = {{"coarseness", "Coar", typeInteger, -100, 100},
                                           {"scale", "Scl ", typeInteger, 1, 10},
                                           {"xOffset", "xpos", typeInteger, -1000, 1000},
                                           {"yOffset", "ypos", typeInteger, -1000, 1000},
                                           {"antialias", "Anti", typeBoolean, 0, 1}};

static const NamedParameter* FindNamedParameter(const std::string& name) {
    for (const NamedParameter& p : kNamedParameters)
        if (name == p.name) return &p;
    return nullptr;
}

static const NamedParameter* FindParameterOfKey(uint32_t key) {
    for (const NamedParameter& p : kNamedParameters) {
        uint32_t code = 0;
        TextToFourCC(p.code, &code);
        if (code == key) return &p;
    }
    return nullptr;
}

// An integer of one of the module's keys must lie in its range.
static bool CheckRange(const std::string& given, const DescriptorEntry& entry,
                       std::string* error) {
    const NamedParameter* parameter = FindParameterOfKey(entry.key);
    if (!parameter || parameter->type != typeInteger || entry.type != typeInteger) return true;
    if (entry.value >= parameter->min && entry.value <= parameter->max) return true;
    *error = "--set: " + given + " takes " + std::to_string(parameter->min) + " to " +
             std::to_string(parameter->max) + ", got " + std::to_string(entry.value);
    return false;
}

// "(use coarseness, scale, ... or a four-character key)", from the table.
static std::string KeyHint() {
    std::string hint = "(use ";
    for (const NamedParameter& p : kNamedParameters) hint += std::string(p.name) + ", ";
    hint.erase(hint.size() - 2);
    return hint + " or a four-character key)";
}

// A named key takes a value of its own type only; for a Boolean, 1 and 0 are true and
// false as well. Any other key takes the type its value shows.
static bool ParseNamedValue(const NamedParameter& parameter, const std::string& text,
                            DescriptorEntry* entry, std::string* error) {
    if (parameter.type == typeBoolean) {
        if (text == "1" || text == "0") {
            entry->type = typeBoolean;
            entry->value = text == "1" ? 1 : 0;
            return true;
        }
        if (ParseValue(text, entry) && entry->type == typeBoolean) return true;
        *error = std::string("--set: ") + parameter.name +
                 " takes true or false (or 1 or 0), got \"" + text + "\"";
        return false;
    }
    if (ParseValue(text, entry) && entry->type == typeInteger) return true;
    *error = std::string("--set: ") + parameter.name + " takes an integer, got \"" + text + "\"";
    return false;
}

bool ParseSetting(const std::string& text, DescriptorEntry* entry, std::string* error) {
    const size_t equals = text.find('=');
    if (equals == std::string::npos) {
        *error = "--set needs KEY=VALUE, got \"" + text + "\"";
        return false;
    }
    const std::string name = text.substr(0, equals);
    const std::string value = text.substr(equals + 1);
    const NamedParameter* named = FindNamedParameter(name);
    if (named) {
        TextToFourCC(named->code, &entry->key);
        return ParseNamedValue(*named, value, entry, error) && CheckRange(name, *entry, error);
    }
    if (!TextToFourCC(name, &entry->key)) {
        *error = "--set: unknown key \"" + name + "\" " + KeyHint();
        return false;
    }
    if (!ParseValue(value, entry)) {
        *error = "--set: value of \"" + name + "\" must be an integer, true or false";
        return false;
    }
    const NamedParameter* parameter = FindParameterOfKey(entry->key);
    return CheckRange(parameter ? name + " (" + parameter->name + ")" : name, *entry, error);
}

static std::string ValueText(const DescriptorEntry& entry) {
    if (entry.type == typeBoolean) return entry.value ? "true" : "false";
    char buffer[16];
    snprintf(buffer, sizeof buffer, "%ld", long(entry.value));
    return buffer;
}

static std::string EntryText(const DescriptorEntry& entry) {
    return FourCCText(entry.key) + " " + FourCCText(entry.type) + " " + ValueText(entry);
}

// "long N" or "bool true|false", what follows the key of a line.
static bool ParseTypedValue(const std::string& text, DescriptorEntry* entry) {
    if (text.size() < 6 || text[4] != ' ') return false;
    const std::string type = text.substr(0, 4);
    const std::string value = text.substr(5);
    if (type == "long") {
        entry->type = typeInteger;
        return ParseInteger(value, &entry->value);
    }
    if (type != "bool" || (value != "true" && value != "false")) return false;
    entry->type = typeBoolean;
    entry->value = value == "true" ? 1 : 0;
    return true;
}

// One line: a readable name or a four-character key, then its type and value. Returns
// what is wrong with it, empty when it is good.
static std::string ParseDescriptorLine(const std::string& line, DescriptorEntry* entry) {
    const std::string layout = " is not \"KEY long N\" or \"KEY bool true|false\": " + line;
    const size_t space = line.find(' ');
    const std::string word = line.substr(0, space);
    const NamedParameter* named = space == std::string::npos ? nullptr
                                                             : FindNamedParameter(word);
    std::string rest;
    if (named) {
        TextToFourCC(named->code, &entry->key);
        rest = line.substr(space + 1);
    } else if (line.size() > 4 && line[4] == ' ') {
        TextToFourCC(line.substr(0, 4), &entry->key);
        rest = line.substr(5);
    } else if (word.size() > 4) {
        return ": unknown key \"" + word + "\" " + KeyHint();
    } else {
        return layout;
    }
    if (!ParseTypedValue(rest, entry)) return layout;
    if (named && entry->type != named->type) {
        const bool boolean = named->type == typeBoolean;
        return std::string(": ") + named->name +
               (boolean ? " takes true or false: \"" : " takes an integer: \"") + named->name +
               (boolean ? " bool true|false\"" : " long N\"");
    }
    return std::string();
}

bool ParseDescriptorText(const std::string& text, std::vector<DescriptorEntry>* entries,
                         std::string* error) {
    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        DescriptorEntry entry;
        const std::string problem = ParseDescriptorLine(line, &entry);
        if (!problem.empty()) {
            *error = "descriptor line " + std::to_string(lineNumber) + problem;
            return false;
        }
        SetDescriptorEntry(entries, entry);
    }
    return true;
}

std::string FormatDescriptorText(const std::vector<DescriptorEntry>& entries) {
    std::string text;
    for (const DescriptorEntry& entry : entries) text += EntryText(entry) + "\n";
    return text;
}

std::string FormatDescriptorInline(const std::vector<DescriptorEntry>& entries) {
    std::string text;
    for (const DescriptorEntry& entry : entries) {
        if (!text.empty()) text += "; ";
        text += EntryText(entry);
    }
    return text;
}

void SetDescriptorEntry(std::vector<DescriptorEntry>* entries, const DescriptorEntry& entry) {
    for (DescriptorEntry& existing : *entries) {
        if (existing.key == entry.key) {
            existing = entry;
            return;
        }
    }
    entries->push_back(entry);
}

bool ReadTextFile(const std::string& path, std::string* text) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return false;
    char buffer[4096];
    size_t n;
    text->clear();
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) text->append(buffer, n);
    fclose(file);
    return true;
}

bool WriteTextFile(const std::string& path, const std::string& text) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    return fclose(file) == 0 && written;
}
