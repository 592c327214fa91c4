// Descriptor values as filterhost keeps them, and their text form: one entry a line,
// "KEY TYPE VALUE", the key being exactly four characters (a trailing space is
// written as is, so a key is always columns 1 to 4), TYPE "long" or "bool", VALUE a
// decimal integer or true/false. Lines starting with '#' and empty lines are ignored.
// In place of the four characters a line may give the name --set takes ("scale long 3").
//   Coar long 12
//   Scl  long 3
//   Anti bool true
#ifndef FILTERHOST_DESCRIPTOR_TEXT_H
#define FILTERHOST_DESCRIPTOR_TEXT_H

#include <stdint.h>
#include <string>
#include <vector>

struct DescriptorEntry {
    uint32_t key = 0;
    uint32_t type = 0;  // typeInteger or typeBoolean
    int32_t value = 0;
};

std::string FourCCText(uint32_t code);
bool TextToFourCC(const std::string& text, uint32_t* code);

// KEY=VALUE from --set: a named key (coarseness, scale, xOffset, yOffset: integers;
// antialias: true or false, or 1 or 0) takes only a value of its type; for a
// four-character key the type follows from the value (true/false or an integer).
bool ParseSetting(const std::string& text, DescriptorEntry* entry, std::string* error);

// The text form; a line may also name its key as --set does ("scale long 3" for
// "Scl  long 3"). A bad line or an unknown key is named with its line number.
bool ParseDescriptorText(const std::string& text, std::vector<DescriptorEntry>* entries,
                         std::string* error);
std::string FormatDescriptorText(const std::vector<DescriptorEntry>& entries);
// One line, entries separated by "; ", for reports.
std::string FormatDescriptorInline(const std::vector<DescriptorEntry>& entries);

// Puts the entry in place of one with the same key, or appends it.
void SetDescriptorEntry(std::vector<DescriptorEntry>* entries, const DescriptorEntry& entry);

bool ReadTextFile(const std::string& path, std::string* text);
bool WriteTextFile(const std::string& path, const std::string& text);

#endif
