// Which of the module's resource languages a user's interface language reads: the
// Japanese texts on a Japanese system, the English ones on any other.
#ifndef KESTRANE_RESOURCE_LANGUAGE_H
#define KESTRANE_RESOURCE_LANGUAGE_H

#include <stddef.h>
#include <stdint.h>

enum : uint16_t {
    kResourceLanguageJapanese = 0x0411,
    kResourceLanguageEnglish = 0x0409,
};

// interfaceLanguage: a Windows language id (primary language in the low ten bits).
uint16_t ResourceLanguageOf(uint16_t interfaceLanguage);

// A string table block holds sixteen counted UTF-16 strings; string id n lives in
// block n / 16 + 1 at index n % 16. Sets text and returns its length, or -1 when the
// block (words long) ends before that string.
int StringOfTableBlock(const uint16_t* block, size_t words, int index, const uint16_t** text);

#endif
