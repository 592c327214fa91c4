/*
 * Checks the zoom label's text for levels from -10 to 32767, in two tables split where rounding to
 * a whole percentage would start to give zero.
 */
#include "ui/zoom_label.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string LabelOf(int level) {
    PString label;
    ZoomLabelOfLevel(level, &label);
    // The first byte is the length and the text follows it, so no terminator is needed.
    return std::string(reinterpret_cast<const char*>(label.bytes + 1), label.bytes[0]);
}

TEST(ZoomLabel, WholePercentagesWhereTheyAreNotZero) {
    const struct {
        int level;
        const char* label;
    } cases[] = {
        {-10, "1200%"}, {-7, "900%"}, {-1, "300%"}, {0, "200%"}, {1, "100%"},
        {2, "50%"},     {3, "33%"},   {6, "17%"},   {8, "13%"},  {9, "11%"},
        {10, "10%"},    {100, "1%"},  {199, "1%"},  {200, "1%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(c.label, LabelOf(c.level));
    }
}

// The split lies after level 200: 100 / 200 is 0.5 and rounds up to 1%, 100 / 201 is just below.
TEST(ZoomLabel, SmallZoomsShowTheirFirstDigitInsteadOfZero) {
    const struct {
        int level;
        const char* label;
    } cases[] = {
        {201, "0.5%"},  {202, "0.5%"},  {204, "0.5%"},   {250, "0.4%"},     {333, "0.3%"},
        {1000, "0.1%"}, {1999, "0.1%"}, {2001, "0.05%"}, {32767, "0.003%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(c.label, LabelOf(c.level));
    }
}

}  // namespace
