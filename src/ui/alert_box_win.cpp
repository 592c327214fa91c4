// The warning alert's string table and message box, through the Windows API.
//
// The strings come in the language of the user's interface (Japanese or English).
// The portable code fills in their placeholders
// as Shift_JIS bytes. The ANSI calls would convert through the system's code page,
// which on a non-Japanese system turns every Japanese character into "?"; so the
// strings are read and shown through the wide API and converted with code page 932.
#include "ui/alert_box.h"

#include <windows.h>

#include "ui/module_resources.h"
#include "ui/resource_language.h"

namespace {

constexpr UINT kJapaneseCodePage = 932;
// A string table entry holds at most the 255 characters LoadStringA would take, each
// one or two bytes in Shift_JIS.
constexpr int kWideStringSize = 256;
constexpr int kShiftJisSize = 2 * kWideStringSize;
constexpr int kShownTextSize = 256;

// The length of the longest prefix of text (length bytes) that fits in limit bytes
// without splitting a two-byte character.
int WholeCharactersWithin(const char* text, int length, int limit) {
    int at = 0;
    while (at < length) {
        const int width = IsDBCSLeadByteEx(kJapaneseCodePage, static_cast<BYTE>(text[at])) ? 2
                                                                                           : 1;
        if (at + width > limit) break;
        at += width;
    }
    return at;
}

// The string from the table of the user's language (LoadString would take the
// thread's language, not the one the dialogs are shown in).
int StringInUserLanguage(void* module, int16_t id, const uint16_t** text) {
    const int block = (uint16_t(id) >> 4) + 1;
    uint32_t size = 0;
    const void* bytes = FindModuleResource(module, MAKEINTRESOURCEA(6), block, &size);
    if (!bytes) return 0;
    return StringOfTableBlock(static_cast<const uint16_t*>(bytes), size / 2, uint16_t(id) & 15,
                              text);
}

}  // namespace

int LoadModuleString(void* module, int16_t id, char* buffer, int size) {
    if (size <= 0) return 0;
    buffer[0] = '\0';
    const uint16_t* wide = nullptr;
    int wideLength = StringInUserLanguage(module, id, &wide);
    if (wideLength <= 0) return 0;
    if (wideLength > kWideStringSize - 1) wideLength = kWideStringSize - 1;
    char shiftJis[kShiftJisSize];
    const int length = WideCharToMultiByte(kJapaneseCodePage, 0, reinterpret_cast<LPCWCH>(wide),
                                           wideLength, shiftJis, kShiftJisSize, nullptr,
                                           nullptr);
    if (length <= 0) return 0;
    const int kept = WholeCharactersWithin(shiftJis, length, size - 1);
    CopyMemory(buffer, shiftJis, kept);
    buffer[kept] = '\0';
    return kept;
}

intptr_t ShowWarningBox(void* owner, const char* text) {
    WCHAR wide[kShownTextSize];
    if (MultiByteToWideChar(kJapaneseCodePage, 0, text, -1, wide, kShownTextSize) <= 0) {
        wide[0] = 0;
    }
    // No caption of our own: the system's default title.
    return MessageBoxW(static_cast<HWND>(owner), wide, nullptr, MB_OK | MB_ICONWARNING);
}
