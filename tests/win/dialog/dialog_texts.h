// The texts the parameter dialog shows in each of its languages: Japanese under a
// Japanese interface language, English under any other.
#ifndef KESTRANE_TESTS_DIALOG_TEXTS_H
#define KESTRANE_TESTS_DIALOG_TEXTS_H

#include <windows.h>

struct DialogTexts {
    const wchar_t* antialias;
    const wchar_t* options;
    const wchar_t* ok;
    const wchar_t* cancel;
    const char* coarsenessLabel;
    const char* scaleLabel;
    const char* xOffsetLabel;
    const char* yOffsetLabel;
};

inline bool JapaneseInterface() {
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
}

inline const DialogTexts& ExpectedDialogTexts() {
    static const DialogTexts kJapanese = {
        L"\u30a2\u30f3\u30c1\u30a8\u30a4\u30ea\u30a2\u30b9",
        L"\u30aa\u30d7\u30b7\u30e7\u30f3",
        L"OK",
        L"\uff77\uff6c\uff9d\uff7e\uff99",
        "Coars",
        "Scale",
        "XPos",
        "YPos",
    };
    static const DialogTexts kEnglish = {
        L"Antialias", L"Options", L"OK",      L"Cancel",
        "Coarseness", "Scale",    "X offset", "Y offset",
    };
    return JapaneseInterface() ? kJapanese : kEnglish;
}

#endif
