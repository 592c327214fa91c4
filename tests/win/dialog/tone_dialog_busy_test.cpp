// Input that arrives while a preview render runs: it is handled from inside the
// render's poll, stops that render, and never ends the dialog under it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "dialog_driver.h"
#include "dialog_host.h"
#include "preview_protocol/preview_busy.h"
#include "render/render_tone.h"
#include "ui/preview_geometry.h"
#include "ui/tone_dialog.h"
#include "ui/tone_dialog_ids.h"

namespace {

// A big image whose every check point also takes a while, so that a render lasts
// long enough for input to arrive in the middle of it.
constexpr int kRows = 1000;
constexpr int kColumns = 1000;
constexpr LONG kCheckPointDelayMs = 40;

class ToneDialogBusy : public ::testing::Test {
protected:
    void SetUp() override {
        static HMODULE module = LoadLibraryA(getenv("KESTRANE_MODULE"));
        ASSERT_NE(nullptr, module);
        gModuleInstance = module;
        SetUpDialogHost(&host, kRows, kColumns);
    }
    DialogOutcome Run(const std::function<void(Driver&)>& script) {
        DialogOutcome outcome = RunDialogWithDriver(&host, script, 120000);
        EXPECT_TRUE(outcome.found);
        EXPECT_FALSE(outcome.timedOut);
        EXPECT_FALSE(outcome.leftOpen);
        EXPECT_EQ(0, host.progressWithoutBuffers) << "a render ran on after the dialog ended";
        EXPECT_EQ(0, gPreviewBusy);
        return outcome;
    }
    // Moves the X slider one step with a key, and waits until its render has begun.
    bool StartRender(Driver& d) {
        const LONG started = host.renderStarts;
        host.checkPointDelayMs = kCheckPointDelayMs;
        PressKey(d, Item(d, IDC_TONE_XPOS_SLIDER), VK_RIGHT);
        return WaitForRenderStarts(d, started + 1);
    }
    DialogHost host;
};

TEST_F(ToneDialogBusy, BurstOfSliderInputDuringOneRenderRendersOnceMore) {
    const DialogOutcome outcome = Run([&](Driver& d) {
        const LONG completed = host.renderCompletions;
        const LONG started = host.renderStarts;
        ASSERT_TRUE(StartRender(d));
        HWND slider = Item(d, IDC_TONE_XPOS_SLIDER);
        for (int i = 0; i < 5; ++i) PressKey(d, slider, VK_RIGHT);
        ASSERT_TRUE(WaitIdle(d));
        EXPECT_EQ(started + 2, host.renderStarts);         // the interrupted one and one more
        EXPECT_EQ(completed + 1, host.renderCompletions);  // only the last one finished
        EXPECT_EQ(6, host.params.xOffset);
        EXPECT_EQ("6", ItemText(d, IDC_TONE_XPOS_EDIT));
        host.checkPointDelayMs = 0;
        Click(d, IDOK);
    });
    EXPECT_TRUE(outcome.answer);
}

// Every way to end the dialog, by mouse, by message and by key, does during a render
// what it does without one, and the dialog ends once the render under way has
// stopped. Keys act where the focus is: Enter is OK and Escape is Cancel on a button
// and in an edit box alike.
struct BusyEnding {
    const char* name;
    int focus;  // the control focused before the render starts; 0: left as it is
    void (*end)(Driver& d);
    bool confirmed;
};

void PrintTo(const BusyEnding& c, std::ostream* os) { *os << c.name; }

class ToneDialogBusyEnding : public ToneDialogBusy,
                             public ::testing::WithParamInterface<BusyEnding> {};

TEST_P(ToneDialogBusyEnding, EndsOnlyAfterTheRunningRenderHasStopped) {
    const BusyEnding& c = GetParam();
    LONG completedBefore = 0;
    LONG startedBefore = 0;
    const DialogOutcome outcome = Run([&](Driver& d) {
        if (c.focus) Focus(d, c.focus);
        completedBefore = host.renderCompletions;
        startedBefore = host.renderStarts;
        ASSERT_TRUE(StartRender(d));
        EXPECT_EQ(1, host.params.xOffset);
        c.end(d);
        WaitUntilEnded(d);
    });
    EXPECT_EQ(c.confirmed, outcome.answer != 0);
    EXPECT_EQ(c.confirmed ? noErr : userCanceledErr, host.result);
    EXPECT_EQ(c.confirmed ? 1 : 0, host.params.xOffset);
    // The render under way was stopped, not finished, and none followed it.
    EXPECT_EQ(completedBefore, host.renderCompletions);
    EXPECT_EQ(startedBefore + 1, host.renderStarts);
    EXPECT_EQ(nullptr, host.globals.previewPixels);
}

void PressEnter(Driver& d) { PressKey(d, FocusedWindow(d), VK_RETURN); }
void PressEscape(Driver& d) { PressKey(d, FocusedWindow(d), VK_ESCAPE); }

const BusyEnding kBusyEndings[] = {
    {"Ok", 0, [](Driver& d) { PostMessageA(Item(d, IDOK), BM_CLICK, 0, 0); }, true},
    {"Cancel", 0, [](Driver& d) { PostMessageA(Item(d, IDCANCEL), BM_CLICK, 0, 0); }, false},
    {"CloseMessage", 0, [](Driver& d) { PostMessageA(d.dialog, WM_CLOSE, 0, 0); }, false},
    {"CloseBox", 0, [](Driver& d) { PostMessageA(d.dialog, WM_SYSCOMMAND, SC_CLOSE, 0); },
     false},
    {"EnterOnOk", IDOK, PressEnter, true},
    {"EnterInAnEditBox", IDC_TONE_SCALE_EDIT, PressEnter, true},
    {"EscapeOnOk", IDOK, PressEscape, false},
    {"EscapeInAnEditBox", IDC_TONE_YPOS_EDIT, PressEscape, false},
};

INSTANTIATE_TEST_SUITE_P(Ways, ToneDialogBusyEnding, ::testing::ValuesIn(kBusyEndings),
                         [](const ::testing::TestParamInfo<BusyEnding>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(ToneDialogBusy, TabDuringARenderMovesTheFocusOnce) {
    const DialogOutcome outcome = Run([&](Driver& d) {
        // Tab order of the boxes: coarseness, scale, X, Y.
        Focus(d, IDC_TONE_SCALE_EDIT);
        const LONG completed = host.renderCompletions;
        ASSERT_TRUE(StartRender(d));
        PressKey(d, FocusedWindow(d), VK_TAB);
        EXPECT_TRUE(WaitFor(
            d, [&] { return FocusedWindow(d) == Item(d, IDC_TONE_XPOS_EDIT); },
            "the focus on the X box"));
        ASSERT_TRUE(WaitIdle(d));
        // Leaving the scale box redraws; the render under way was stopped for it.
        EXPECT_EQ(completed + 1, host.renderCompletions);
        EXPECT_EQ(FocusedWindow(d), Item(d, IDC_TONE_XPOS_EDIT));
        host.checkPointDelayMs = 0;
        Click(d, IDOK);
    });
    EXPECT_TRUE(outcome.answer);
}

TEST_F(ToneDialogBusy, TheUnfilteredPictureIsPaintedBeforeTheFirstRenderEnds) {
    host.checkPointDelayMs = kCheckPointDelayMs;  // from the first render on
    const DialogOutcome outcome = Run([&](Driver& d) {
        ASSERT_TRUE(WaitFor(
            d, [&] { return host.displayCalls > 0; }, "a paint of the pane"));
        host.checkPointDelayMs = 0;
        ASSERT_TRUE(WaitIdle(d));
        Click(d, IDCANCEL);
    });
    EXPECT_FALSE(outcome.answer);
    EXPECT_EQ(0, host.completionsAtFirstDisplay) << "the first paint waited for the render";
    // At zoom 1 the image, larger than the pane, covers it from the visible rectangle on.
    const DisplayRecord& shot = host.firstDisplay;
    VRect visible;
    VisibleSourceRect(&host.globals, &visible);
    const int paneW = shot.map.bounds.right;
    const int paneH = shot.map.bounds.bottom;
    ASSERT_GT(paneW, 0);
    ASSERT_GT(paneH, 0);
    ASSERT_EQ(size_t(paneH) * shot.map.rowBytes, shot.pixels.size());
    int mismatches = 0;
    for (int i = 0; i < paneH; ++i)
        for (int j = 0; j < paneW; ++j)
            for (int k = 0; k < 3; ++k) {
                const uint8_t got = shot.pixels[size_t(i) * shot.map.rowBytes + j * 3 + k];
                mismatches += got != HostSample(&host, host.source, visible.top + i,
                                                visible.left + j, k);
            }
    EXPECT_EQ(0, mismatches);
}

TEST_F(ToneDialogBusy, DraggingDuringRendersNeverPaintsABlackPane) {
    const DialogOutcome outcome = Run([&](Driver& d) {
        PlacePointer(d, IDC_TONE_PREVIEW, 40, 40);
        HWND pane = Item(d, IDC_TONE_PREVIEW);
        const LONG shown = host.displayCalls;
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(StartRender(d));
            // The press cancels the render behind the first move, whose build then
            // meets that cancel at its own poll.
            PostMessageA(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 40));
            PostMessageA(pane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(42, 40));
            for (int x = 43; x <= 46; ++x) DragTo(pane, x, 40);
            SendMessageA(pane, WM_LBUTTONUP, 0, MAKELPARAM(46, 40));
            ASSERT_TRUE(WaitIdle(d));
            PlacePointer(d, IDC_TONE_PREVIEW, 40, 40);
        }
        EXPECT_GT(host.displayCalls, shown);
        host.checkPointDelayMs = 0;
        Click(d, IDOK);
    });
    EXPECT_TRUE(outcome.answer);
    EXPECT_EQ(0, host.blackDisplays);
}

TEST_F(ToneDialogBusy, PressOnThePaneStopsTheRenderAndTheReleaseStartsAnother) {
    const DialogOutcome outcome = Run([&](Driver& d) {
        PlacePointer(d, IDC_TONE_PREVIEW, 40, 40);
        const LONG completed = host.renderCompletions;
        ASSERT_TRUE(StartRender(d));
        HWND pane = Item(d, IDC_TONE_PREVIEW);
        PostMessageA(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 40));
        ASSERT_TRUE(WaitIdle(d));
        EXPECT_EQ(completed, host.renderCompletions);
        const double column = host.globals.panColumn;
        const double row = host.globals.panRow;
        DragTo(pane, 44, 40);
        WaitForPan(d, row, column - 4);
        host.checkPointDelayMs = 0;
        SendMessageA(pane, WM_LBUTTONUP, 0, MAKELPARAM(44, 40));
        ASSERT_TRUE(WaitIdle(d));
        EXPECT_EQ(completed + 1, host.renderCompletions);
        Click(d, IDOK);
    });
    EXPECT_TRUE(outcome.answer);
}

TEST_F(ToneDialogBusy, ZoomDuringARenderRestartsItAtTheNewLevel) {
    const DialogOutcome outcome = Run([&](Driver& d) {
        const LONG completed = host.renderCompletions;
        ASSERT_TRUE(StartRender(d));
        PostMessageA(Item(d, IDC_TONE_ZOOM_IN), BM_CLICK, 0, 0);
        ASSERT_TRUE(WaitIdle(d));
        EXPECT_EQ("200%", ItemText(d, IDC_TONE_ZOOM_LABEL));
        EXPECT_EQ(0, host.globals.zoomLevel);
        EXPECT_EQ(completed + 1, host.renderCompletions);
        host.checkPointDelayMs = 0;
        Click(d, IDOK);
    });
    EXPECT_TRUE(outcome.answer);
}

}  // namespace
