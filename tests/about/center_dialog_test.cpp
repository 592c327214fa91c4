// Placement of the module's dialogs over their owner.
#include <gtest/gtest.h>

#include "ui/center_dialog.h"

namespace {

// One expected placement: in goes to CenterDialogPlacement, and x and y are the position it must
// return. The name becomes part of the test's name, so it has to be unique and made of letters and
// digits.
struct PlacementCase {
    const char* name;
    DialogPlacementInput in;
    int32_t x;
    int32_t y;
};

// Owner client area 100,50 - 900,650 (800 x 600) on a 1280 x 1024 screen.
DialogPlacementInput Over(int32_t w, int32_t h, bool sysMenu) {
    // The initialiser goes by position: owner rectangle, caption button width 18, system menu
    // flag, dialog size, screen size. A changed field order in DialogPlacementInput would shift
    // the values.
    return DialogPlacementInput{100, 50, 900, 650, 18, sysMenu, w, h, 1280, 1024};
}

// Works on its own copy of in: only the owner's rectangle changes, while the dialog, button and
// screen sizes stay.
DialogPlacementInput With(DialogPlacementInput in, int32_t l, int32_t t, int32_t r, int32_t b) {
    in.parentLeft = l;
    in.parentTop = t;
    in.parentRight = r;
    in.parentBottom = b;
    return in;
}

// Centred position over the default owner: 100 + (800 - 300) / 2 = 350.
const PlacementCase kCases[] = {
    {"MainDialogEighteenLeftOfCentre", Over(300, 300, true), 350 - 18, 50 + 300 / 3},
    {"AboutBoxTwelveLeftOfCentre", Over(300, 300, false), 350 - 12, 50 + 300 / 3},
    {"TallerThanTheOwnerStartsAtItsTop", Over(300, 700, true), 350 - 18, 50},
    {"WiderThanTheOwnerStartsAtItsLeftMinusTheShift", Over(1000, 300, true), 100 - 18,
     50 + 300 / 3},
    {"OddSpareSpaceIsTruncated", Over(301, 302, true), 100 + 499 / 2 - 18, 50 + 298 / 3},
    {"OwnerPastTheRightEdgeIsPulledBack", With(Over(300, 200, true), 1200, 50, 2000, 650),
     1280 - 300, 50 + 400 / 3},
    {"OwnerBelowTheBottomIsPulledUp", With(Over(300, 200, true), 100, 900, 900, 1500), 350 - 18,
     1024 - 200},
    {"DialogLargerThanTheScreenStopsAtZero", Over(1400, 1100, true), 0, 0},
    {"LeftOfTheOriginStaysUncorrected", With(Over(300, 200, true), -800, -400, 0, 0),
     -800 + 250 - 18, -400 + 200 / 3},
    {"DesktopAsOwner", With(Over(300, 200, true), 0, 0, 1280, 1024), 490 - 18, 824 / 3},
    {"SmallButtonWithoutSystemMenu",
     DialogPlacementInput{0, 0, 100, 100, 4, false, 50, 50, 1280, 1024}, 25 - 3, 16},
};

class Placement : public ::testing::TestWithParam<PlacementCase> {};

// Runs once for each entry of kCases.
TEST_P(Placement, FollowsTheRule) {
    const DialogPosition p = CenterDialogPlacement(GetParam().in);
    EXPECT_EQ(p.x, GetParam().x);
    EXPECT_EQ(p.y, GetParam().y);
}

// Registered as Cases/Placement, which keeps these runs apart from the plain Placement suite of
// the TEST below.
INSTANTIATE_TEST_SUITE_P(Cases, Placement, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PlacementCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// Places the same dialog with and without a system menu, so the owner and screen cancel out and
// only the shift differs. Widths 1 to 40 cover each remainder of a division by 3, where truncation
// matters.
TEST(Placement, AboutBoxShiftIsTwoThirdsRoundedUp) {
    // Against the main dialog's position: the full width less a third, truncated.
    for (int32_t button = 1; button <= 40; ++button) {
        DialogPlacementInput in = Over(300, 300, true);
        in.captionButtonWidth = button;
        const int32_t withMenu = CenterDialogPlacement(in).x;
        in.hasSystemMenu = false;
        const int32_t withoutMenu = CenterDialogPlacement(in).x;
        // Width 4: x is 346 with the menu and 347 without, and 4 / 3 is 1.
        EXPECT_EQ(withoutMenu - withMenu, button / 3) << button;
        // The same width seen from the centred 350: the shift is 3, and (2 * 4 + 2) / 3 is 3.
        EXPECT_EQ(350 - withoutMenu, (2 * button + 2) / 3) << button;
    }
}

}  // namespace
