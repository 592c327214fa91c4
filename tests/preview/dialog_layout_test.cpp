/*
 * Checks the arithmetic behind a resizable dialog and the choice and lookup of its string
 * resources. Literal inputs go straight into the functions, so no window or resource file is
 * involved and the tests share no state.
 */
#include <gtest/gtest.h>

#include "ui/dialog_layout.h"
#include "ui/resource_language.h"

namespace {

TEST(DialogLayout, EachControlFollowsTheEdgesItIsAnchoredTo) {
    const LayoutRect placed = {10, 20, 60, 40};
    const struct {
        unsigned anchors;
        LayoutRect moved;
    } cases[] = {
        {kAnchorLeft | kAnchorTop, {10, 20, 60, 40}},
        {kAnchorTop | kAnchorRight, {110, 20, 160, 40}},
        {kAnchorLeft | kAnchorBottom, {10, 50, 60, 70}},
        {kAnchorRight | kAnchorBottom, {110, 50, 160, 70}},
        {kAnchorLeft | kAnchorRight | kAnchorBottom, {10, 50, 160, 70}},
        {kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom, {10, 20, 160, 70}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.anchors);
        // The dialog grew by 100 across and 30 down. An edge moves only if its side is anchored
        // and the opposite one is not, or if it is the far edge of a stretched control: left and
        // right together turn 10..60 into 10..160.
        const LayoutRect r = AnchoredRect(placed, c.anchors, 100, 30);
        EXPECT_EQ(c.moved.left, r.left);
        EXPECT_EQ(c.moved.top, r.top);
        EXPECT_EQ(c.moved.right, r.right);
        EXPECT_EQ(c.moved.bottom, r.bottom);
    }
}

TEST(DialogLayout, ASideStaysBetweenTheTemplateAndTheWorkArea) {
    EXPECT_EQ(300, BoundedSide(200, 300, 1000));
    EXPECT_EQ(700, BoundedSide(700, 300, 1000));
    EXPECT_EQ(1000, BoundedSide(5000, 300, 1000));
    // The template size wins when the two limits contradict each other.
    EXPECT_EQ(300, BoundedSide(5000, 300, 200));  // a work area smaller than the template
}

TEST(ResourceLanguage, JapaneseOnAJapaneseInterfaceEnglishOnAnyOther) {
    const struct {
        uint16_t interfaceLanguage;
        uint16_t resources;
    } cases[] = {{0x0411, 0x0411}, {0x0011, 0x0411}, {0x0409, 0x0409}, {0x0809, 0x0409},
                 {0x0407, 0x0409}, {0x040C, 0x0409}, {0x0804, 0x0409}, {0x0000, 0x0409}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.resources, ResourceLanguageOf(c.interfaceLanguage)) << c.interfaceLanguage;
    }
}

TEST(ResourceLanguage, StringsOfATableBlockAreCounted) {
    // Strings 0 and 1 empty, 2 is "ab", 3 is "c", the rest missing.
    const uint16_t block[] = {0, 0, 2, 'a', 'b', 1, 'c'};
    const uint16_t* text = nullptr;
    EXPECT_EQ(0, StringOfTableBlock(block, 7, 0, &text));
    // Each string is a length followed by its characters, so string 2 has its length at index 2
    // and its text from index 3. An empty string gives 0, a missing one -1.
    ASSERT_EQ(2, StringOfTableBlock(block, 7, 2, &text));
    EXPECT_EQ('a', text[0]);
    EXPECT_EQ('b', text[1]);
    ASSERT_EQ(1, StringOfTableBlock(block, 7, 3, &text));
    EXPECT_EQ('c', text[0]);
    EXPECT_EQ(-1, StringOfTableBlock(block, 7, 4, &text));
    EXPECT_EQ(-1, StringOfTableBlock(block, 6, 3, &text));  // cut inside the string
    EXPECT_EQ(-1, StringOfTableBlock(block, 7, 16, &text));
}

}  // namespace
