#include "ui/dialog_template_text.h"

#include <string.h>

namespace {

constexpr uint32_t kSetFontStyle = 0x40;  // DS_SETFONT
constexpr size_t kHeaderBytes = 18;       // style, extended style, count, x, y, cx, cy
constexpr size_t kItemBytes = 18;         // style, extended style, x, y, cx, cy, id

struct Reader {
    const uint8_t* bytes;
    size_t size;
    size_t at;
    bool failed;
};

uint16_t ReadWord(Reader* r) {
    if (r->failed || r->at + 2 > r->size) {
        r->failed = true;
        return 0;
    }
    uint16_t w;
    memcpy(&w, r->bytes + r->at, 2);
    r->at += 2;
    return w;
}

uint32_t ReadDword(Reader* r) {
    const uint32_t low = ReadWord(r);
    const uint32_t high = ReadWord(r);
    return low | (high << 16);
}

// A string field: nothing (0), an ordinal (0xFFFF then a word) or a string to its
// NUL. Yields the string's start, or null when the field holds none.
const uint16_t* ReadStringField(Reader* r, int* length) {
    *length = 0;
    const size_t start = r->at;
    const uint16_t first = ReadWord(r);
    if (r->failed || first == 0) return nullptr;
    if (first == 0xFFFF) {
        ReadWord(r);
        return nullptr;
    }
    int n = 1;
    while (ReadWord(r) != 0 && !r->failed) ++n;
    if (r->failed) return nullptr;
    *length = n;
    return reinterpret_cast<const uint16_t*>(r->bytes + start);
}

void AlignToDword(Reader* r) { r->at = (r->at + 3) & ~size_t(3); }

}  // namespace

int ForEachTemplateItemText(const void* bytes, size_t size, TemplateTextVisitor visit,
                            void* context) {
    Reader r = {static_cast<const uint8_t*>(bytes), size, 0, false};
    if (!bytes || size < kHeaderBytes) return -1;
    const uint32_t style = ReadDword(&r);
    if ((style & 0xFFFF0000u) == 0xFFFF0000u && (style & 0xFFFF) == 1) {
        return -1;  // an extended template: its own layout, not read here
    }
    ReadDword(&r);  // extended style
    const int count = ReadWord(&r);
    r.at += 8;  // x, y, cx, cy
    int length;
    ReadStringField(&r, &length);  // menu
    ReadStringField(&r, &length);  // class
    ReadStringField(&r, &length);  // caption
    if (style & kSetFontStyle) {
        ReadWord(&r);                  // point size
        ReadStringField(&r, &length);  // typeface
    }
    for (int i = 0; i < count; ++i) {
        AlignToDword(&r);
        if (r.at + kItemBytes > size) return -1;
        r.at += 16;  // style, extended style, x, y, cx, cy
        const uint16_t id = ReadWord(&r);
        ReadStringField(&r, &length);  // class
        const uint16_t* text = ReadStringField(&r, &length);
        const uint16_t extra = ReadWord(&r);
        r.at += extra;
        if (r.failed || r.at > size) return -1;
        if (text) visit(context, id, text, length);
    }
    return count;
}

bool HasNonAsciiText(const uint16_t* text, int length) {
    for (int i = 0; i < length; ++i) {
        uint16_t unit;
        memcpy(&unit, text + i, 2);
        if (unit > 0x7F) return true;
    }
    return false;
}
