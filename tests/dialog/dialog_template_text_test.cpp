/*
 * Checks the walk over binary dialog templates, using templates built in memory. TemplateBytes
 * appends a header and items to a byte vector; ForEachTemplateItemText walks it and hands texts to
 * Collect, which copies them into a Seen for the test to compare. Header has to be called first,
 * followed by as many Item calls as the count it was given, since the builder does not check this.
 * HasNonAsciiText is tested on plain arrays.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/dialog_template_text.h"

namespace {

// Builds classic dialog templates word by word.
struct TemplateBytes {
    std::vector<uint8_t> bytes;
    void Word(uint16_t w) {
        // Low byte first, the order templates have in memory on Windows, whatever machine runs the
        // test.
        bytes.push_back(uint8_t(w));
        bytes.push_back(uint8_t(w >> 8));
    }
    void Dword(uint32_t d) {
        Word(uint16_t(d));
        Word(uint16_t(d >> 16));
    }
    void Text(const std::u16string& s) {
        for (char16_t c : s) Word(uint16_t(c));
        // The terminator is written for an empty string too, which is then this single zero word.
        Word(0);
    }
    // Pads to a multiple of four counted from the start of the vector, so the template must begin
    // at offset 0.
    void Align() {
        while (bytes.size() % 4) bytes.push_back(0);
    }
    void Header(uint32_t style, uint16_t count, const std::u16string& caption) {
        Dword(style);
        Dword(0);
        Word(count);
        for (int i = 0; i < 4; ++i) Word(10);
        Word(0);  // no menu
        Word(0);  // default class
        Text(caption);
        // The font's point size and face name are present only when the style has this bit.
        if (style & 0x40) {
            Word(9);
            Text(u"\uff2d\uff33 \uff30\u30b4\u30b7\u30c3\u30af");
        }
    }
    void Item(uint16_t id, uint16_t classOrdinal, const std::u16string* text,
              uint16_t textOrdinal = 0) {
        // Padding goes before an item, not after it, so the last item ends the template without
        // spare bytes.
        Align();
        Dword(0x50000000);
        Dword(0);
        for (int i = 0; i < 4; ++i) Word(5);
        Word(id);
        // 0xFFFF in place of a string says that an ordinal follows, here for the class and below
        // for the text.
        Word(0xFFFF);
        Word(classOrdinal);
        if (text) {
            Text(*text);
        } else {
            Word(0xFFFF);
            Word(textOrdinal);
        }
        Word(0);  // no creation data
    }
};

struct Seen {
    std::vector<uint16_t> ids;
    std::vector<std::u16string> texts;
};

// Copies exactly length units and does not rely on a terminator. The context must be a Seen, whose
// two vectors grow together, so ids[i] belongs to texts[i].
void Collect(void* context, uint16_t id, const uint16_t* text, int length) {
    Seen* seen = static_cast<Seen*>(context);
    seen->ids.push_back(id);
    std::u16string s;
    for (int i = 0; i < length; ++i) s.push_back(char16_t(text[i]));
    seen->texts.push_back(s);
}

TEST(DialogTemplateText, VisitsEveryControlWithAStringInOrder) {
    const std::u16string ok = u"OK";
    const std::u16string cancel = u"\uff77\uff6c\uff9d\uff7e\uff99";
    const std::u16string options = u"\u30aa\u30d7\u30b7\u30e7\u30f3";
    const std::u16string empty = u"";
    TemplateBytes t;
    t.Header(0x80C800C0, 5, u"\uff80\uff9e\uff72\uff71\uff9b\uff78\uff9e");
    t.Item(1, 0x80, &ok);
    t.Item(2, 0x80, &cancel);
    t.Item(1007, 0x82, &empty);  // no text
    t.Item(1009, 0x80, &options);
    t.Item(1030, 0x82, nullptr, 7);  // an ordinal, e.g. an icon
    Seen seen;
    // The result counts all five items, though Collect hears of three: the empty text and the
    // ordinal are passed over.
    EXPECT_EQ(5, ForEachTemplateItemText(t.bytes.data(), t.bytes.size(), Collect, &seen));
    ASSERT_EQ(3u, seen.ids.size());
    EXPECT_EQ(1, seen.ids[0]);
    EXPECT_EQ(2, seen.ids[1]);
    EXPECT_EQ(1009, seen.ids[2]);
    EXPECT_EQ(ok, seen.texts[0]);
    EXPECT_EQ(cancel, seen.texts[1]);
    EXPECT_EQ(options, seen.texts[2]);
}

TEST(DialogTemplateText, WithoutAFontTheItemsFollowTheCaption) {
    const std::u16string label = u"\u30a2";
    TemplateBytes t;
    // Without the font the header ends after 26 bytes, so the item starts at 28, after two bytes
    // of padding.
    t.Header(0x80C800C0 & ~0x40u, 1, u"x");
    t.Item(12, 0x82, &label);
    Seen seen;
    EXPECT_EQ(1, ForEachTemplateItemText(t.bytes.data(), t.bytes.size(), Collect, &seen));
    ASSERT_EQ(1u, seen.ids.size());
    EXPECT_EQ(12, seen.ids[0]);
}

TEST(DialogTemplateText, RefusesCutOffAndExtendedTemplates) {
    const std::u16string ok = u"OK";
    TemplateBytes t;
    t.Header(0x80C800C0, 2, u"x");
    t.Item(1, 0x80, &ok);
    t.Item(2, 0x80, &ok);
    Seen seen;
    // 0 and 10 bytes end inside the header's fixed 18 bytes. Three bytes short loses the last
    // item's creation data word and half of its text's terminator.
    for (size_t cut : {size_t(0), size_t(10), t.bytes.size() - 3}) {
        EXPECT_EQ(-1, ForEachTemplateItemText(t.bytes.data(), cut, Collect, &seen)) << cut;
    }
    TemplateBytes extended;
    extended.Word(1);
    extended.Word(0xFFFF);
    // Makes the template 44 bytes long, so that its first two words, not a lack of bytes, are the
    // reason for refusal.
    for (int i = 0; i < 20; ++i) extended.Word(0);
    EXPECT_EQ(-1, ForEachTemplateItemText(extended.bytes.data(), extended.bytes.size(), Collect,
                                          &seen));
}

TEST(DialogTemplateText, TellsNonAsciiTexts) {
    const uint16_t ascii[] = {'O', 'K'};
    const uint16_t japanese[] = {'a', 0x30a2};
    EXPECT_FALSE(HasNonAsciiText(ascii, 2));
    EXPECT_TRUE(HasNonAsciiText(japanese, 2));
    // A length of 1 ends before the kana, so only the 'a' counts.
    EXPECT_FALSE(HasNonAsciiText(japanese, 1));
}

}  // namespace
