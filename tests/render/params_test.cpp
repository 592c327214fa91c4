#include <gtest/gtest.h>
#include <string.h>

#include "params/tone_params.h"

namespace {

TEST(ToneParams, DefaultsAreScaleOneAndZeroElsewhere) {
    ToneParams p;
    memset(&p, 0x7F, sizeof p);
    SetDefaultParams(&p);
    EXPECT_EQ(p.coarseness, 0);
    EXPECT_EQ(p.scale, 1);
    EXPECT_EQ(p.xOffset, 0);
    EXPECT_EQ(p.yOffset, 0);
    EXPECT_EQ(p.antialias, 0);
}

TEST(ToneParams, ClampedKeepsValidValuesAndPinsTheRest) {
    struct Case {
        ToneParams in, out;
    };
    const Case cases[] = {
        {{0, 1, 0, 0, 0}, {0, 1, 0, 0, 0}},
        {{-100, 10, -1000, 1000, 1}, {-100, 10, -1000, 1000, 1}},
        {{-101, 0, -1001, 1001, 2}, {-100, 1, -1000, 1000, 1}},
        {{-32768, -32768, -32768, -32768, -1}, {-100, 1, -1000, -1000, 1}},
        {{32767, 32767, 32767, 32767, 0}, {100, 10, 1000, 1000, 0}},
        {{300, 11, 17, -17, 256}, {100, 10, 17, -17, 1}},
    };
    for (const Case& c : cases) {
        const ToneParams got = ClampedParams(c.in);
        EXPECT_EQ(memcmp(&got, &c.out, sizeof got), 0)
            << got.coarseness << " " << got.scale << " " << got.xOffset << " " << got.yOffset
            << " " << got.antialias;
    }
}

}  // namespace
