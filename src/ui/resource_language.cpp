/*
 * Maps a language id to one of two resource languages, and finds a string in a table block by
 * walking its length prefixes.
 */
#include "ui/resource_language.h"

namespace {

constexpr uint16_t kPrimaryLanguageMask = 0x03FF;
constexpr uint16_t kPrimaryJapanese = 0x11;

}  // namespace

uint16_t ResourceLanguageOf(uint16_t interfaceLanguage) {
    // The sublanguage bits are dropped: 0x0411 gives 0x11.
    if ((interfaceLanguage & kPrimaryLanguageMask) == kPrimaryJapanese) {
        return kResourceLanguageJapanese;
    }
    return kResourceLanguageEnglish;
}

int StringOfTableBlock(const uint16_t* block, size_t words, int index, const uint16_t** text) {
    if (!block || index < 0 || index > 15) return -1;
    size_t at = 0;
    for (int i = 0; i < index; ++i) {
        if (at >= words) return -1;
        // An empty string still takes its count word: counts 2 and 0 put index 2 at word 4.
        at += 1 + size_t(block[at]);
    }
    if (at >= words) return -1;
    const size_t length = block[at];
    // On failure *text stays untouched.
    if (at + 1 + length > words) return -1;
    *text = block + at + 1;
    return int(length);
}
