// The dialog as a viewer: resizing, Fit and 100 %, the wheel, the zoomed-out picture,
// a preview that keeps its filtered picture while the sliders move, and its language.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "dialog_driver.h"
#include "dialog_host.h"
#include "dialog_texts.h"
#include "ui/alert_box.h"
#include "ui/alert_strings.h"
#include "ui/preview_geometry.h"
#include "ui/tone_dialog.h"
#include "ui/tone_dialog_ids.h"
#include "ui/zoom_steps.h"

namespace {

// Drives the tone dialog through scripted clicks, keys, wheel turns and resizes, and checks what
// the pane shows against the host's own image buffers. Each test prepares the shared host, hands a
// script to Run, and gets back an outcome once the dialog has ended. Scripts read the filter's
// globals and the last picture displayed through that same host, so they have to wait for the
// dialog to go idle before looking. An ASSERT_ that fails inside a script leaves just the script,
// ahead of the click that would have closed the dialog.
class ToneDialogView : public ::testing::Test {
protected:
    void SetUp() override {
        // A function-local static, so the load happens once per process and every test uses the
        // same loaded module. The path comes from the environment, which must be set before the
        // tests start.
        static HMODULE module = LoadLibraryA(getenv("KESTRANE_MODULE"));
        ASSERT_NE(nullptr, module);
        gModuleInstance = module;
        SetUpDialogHost(&host, 300, 400);
    }
    // The ASSERT_ macros return without a value and so cannot be used in a function that returns
    // an outcome. EXPECT_ records the failure and still hands the outcome to the test.
    DialogOutcome Run(const std::function<void(Driver&)>& script) {
        DialogOutcome outcome = RunDialogWithDriver(&host, script);
        EXPECT_TRUE(outcome.found);
        EXPECT_FALSE(outcome.timedOut);
        EXPECT_FALSE(outcome.leftOpen);
        return outcome;
    }
    DialogHost host;
};

RECT ClientOf(HWND window) {
    RECT r = {};
    GetClientRect(window, &r);
    return r;
}

RECT InDialog(Driver& d, int id) {
    RECT r = {};
    GetWindowRect(Item(d, id), &r);
    // A null source window means screen coordinates. The rectangle is passed as two points, its
    // corners, so both are converted in one call.
    MapWindowPoints(nullptr, d.dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Measures the outer window, frame included, which is also what SetWindowPos and the tracking
// limits of WM_GETMINMAXINFO work in. ClientOf gives the inner size instead, and the two must not
// be mixed.
SIZE WindowSize(HWND window) {
    RECT r = {};
    GetWindowRect(window, &r);
    SIZE s = {r.right - r.left, r.bottom - r.top};
    return s;
}

// Width and height are outer sizes. The flags make the call ignore the zero position and the null
// window order, so the dialog stays where it is.
void Resize(Driver& d, int width, int height) {
    SetWindowPos(d.dialog, nullptr, 0, 0, width, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    WaitIdle(d);
}

// Repaints the pane and waits for the paint, so that lastDisplay is what it shows now.
void Repaint(Driver& d) {
    // The count is read before the pane is invalidated. Read afterwards, it could already include
    // the new paint, and the wait would then be for one more that may not come.
    const LONG shown = d.host->displayCalls;
    InvalidateRect(Item(d, IDC_TONE_PREVIEW), nullptr, FALSE);
    WaitFor(
        d, [&] { return d.host->displayCalls > shown; }, "a repaint");
    WaitIdle(d);
}

// The controls that ExpectControlsInside looks up and measures. A control added to the dialog is
// checked only once its id is listed here.
const int kControls[] = {IDOK,
                         IDCANCEL,
                         IDC_TONE_PREVIEW,
                         IDC_TONE_ZOOM_IN,
                         IDC_TONE_ZOOM_OUT,
                         IDC_TONE_ZOOM_LABEL,
                         IDC_TONE_ZOOM_FIT,
                         IDC_TONE_ZOOM_ACTUAL,
                         IDC_TONE_OPTIONS_GROUP,
                         IDC_TONE_COARSENESS_SLIDER,
                         IDC_TONE_SCALE_SLIDER,
                         IDC_TONE_XPOS_SLIDER,
                         IDC_TONE_YPOS_SLIDER,
                         IDC_TONE_COARSENESS_EDIT,
                         IDC_TONE_SCALE_EDIT,
                         IDC_TONE_XPOS_EDIT,
                         IDC_TONE_YPOS_EDIT,
                         IDC_TONE_COARSENESS_LABEL,
                         IDC_TONE_SCALE_LABEL,
                         IDC_TONE_XPOS_LABEL,
                         IDC_TONE_YPOS_LABEL,
                         IDC_TONE_ANTIALIAS,
                         IDC_TONE_SIZE_GRIP};

void ExpectControlsInside(Driver& d) {
    const RECT client = ClientOf(d.dialog);
    for (int id : kControls) {
        SCOPED_TRACE(id);
        // A missing control ends this helper at once, since there is no window to measure, but the
        // calling script carries on.
        ASSERT_NE(nullptr, Item(d, id));
        const RECT r = InDialog(d, id);
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.right, client.right);
        EXPECT_LE(r.bottom, client.bottom);
    }
}

// The image row (or column) under pane pixel p along an axis, as the pane shows it.
double ImageRowAt(const FilterGlobals& g, int y) {
    // The rectangle and the zoom factor are read afresh on each call, so calls before and after a
    // zoom use different mappings and can be compared.
    VRect v;
    VisibleSourceRect(&g, &v);
    return ImageCoordinateOfPanePixel(PaneHeight(&g), ZoomFactor(&g),
                                      g.filterRecord->imageSize.v, v.top, y);
}

double ImageColumnAt(const FilterGlobals& g, int x) {
    VRect v;
    VisibleSourceRect(&g, &v);
    return ImageCoordinateOfPanePixel(PaneWidth(&g), ZoomFactor(&g), g.filterRecord->imageSize.h,
                                      v.left, x);
}

// One notch is 120, and a negative delta zooms out. WM_MOUSEWHEEL carries screen coordinates,
// unlike the button messages, hence the conversion from pane coordinates. In the high word -120
// travels as 0xFF88, to be read back as a signed value.
void Wheel(Driver& d, int paneX, int paneY, int delta) {
    POINT at = {paneX, paneY};
    ClientToScreen(Item(d, IDC_TONE_PREVIEW), &at);
    SendMessageA(d.dialog, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(at.x, at.y));
    WaitIdle(d);
}

// Each pane pixel against the mean of the n × n pixels of buffer it covers.
int BoxAverageMismatches(const DialogHost& host, const std::vector<uint8_t>& buffer, int n) {
    // The zoom level must equal n and the last display must be a fresh paint at the current
    // position; otherwise the blocks below are taken from the wrong part of the image.
    const DisplayRecord& shot = host.lastDisplay;
    VRect v;
    VisibleSourceRect(&host.globals, &v);
    int mismatches = 0;
    for (int i = 0; i < shot.map.bounds.bottom; ++i)
        for (int j = 0; j < shot.map.bounds.right; ++j)
            for (int k = 0; k < 3; ++k) {
                // The block starts n image pixels further on for each pane pixel. With n = 3, pane
                // row 1 and column 2 cover rows v.top + 3 to v.top + 5 and columns v.left + 6 to
                // v.left + 8.
                uint32_t sum = 0;
                for (int r = 0; r < n; ++r)
                    for (int c = 0; c < n; ++c)
                        sum += HostSample(&host, buffer, v.top + i * n + r, v.left + j * n + c,
                                          k);
                // Adding half the count rounds to nearest, with halves going up. For n = 2, a sum
                // of 510 gives (510 + 2) / 4 = 128, where plain division would give 127.
                const uint32_t count = uint32_t(n * n);
                const uint8_t mean = uint8_t((sum + count / 2) / count);
                // Counts samples, not pixels, so one pane pixel can add up to three. Rows are
                // found through rowBytes because a row may be longer than its pixels.
                mismatches += shot.pixels[size_t(i) * shot.map.rowBytes + j * 3 + k] != mean;
            }
    return mismatches;
}

}  // namespace

TEST_F(ToneDialogView, ResizingGrowsThePaneAndKeepsTheControlsInPlace) {
    // Declared outside the script because the size left by the first opening is compared in the
    // second.
    SIZE opened = {}, left = {};
    const DialogOutcome outcome = Run([&](Driver& d) {
        opened = WindowSize(d.dialog);
        const RECT pane = InDialog(d, IDC_TONE_PREVIEW);
        const RECT ok = InDialog(d, IDOK);
        const RECT box = InDialog(d, IDC_TONE_YPOS_EDIT);
        const RECT plus = InDialog(d, IDC_TONE_ZOOM_IN);
        const RECT client = ClientOf(d.dialog);
        ExpectControlsInside(d);

        // Never smaller than the template, never larger than the work area.
        MINMAXINFO limits = {};
        SendMessageA(d.dialog, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        // The dialog is expected to open at its minimum size, so no earlier opening in this
        // process may have left it larger.
        EXPECT_EQ(opened.cx, limits.ptMinTrackSize.x);
        EXPECT_EQ(opened.cy, limits.ptMinTrackSize.y);
        RECT work = {};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        EXPECT_LE(limits.ptMaxTrackSize.x, work.right - work.left);
        EXPECT_LE(limits.ptMaxTrackSize.y, work.bottom - work.top);
        EXPECT_NE(0, GetWindowLongA(d.dialog, GWL_STYLE) & WS_THICKFRAME);

        // The frame keeps its thickness, so the client area should grow by the same 240 and 160.
        // The exact checks below also show that the size limits did not cut the request short.
        Resize(d, opened.cx + 240, opened.cy + 160);
        const RECT grown = ClientOf(d.dialog);
        const int dw = grown.right - client.right;
        const int dh = grown.bottom - client.bottom;
        EXPECT_EQ(240, dw);
        EXPECT_EQ(160, dh);
        ExpectControlsInside(d);
        const RECT paneNow = InDialog(d, IDC_TONE_PREVIEW);
        EXPECT_EQ(pane.right - pane.left + dw, paneNow.right - paneNow.left);
        EXPECT_EQ(pane.bottom - pane.top + dh, paneNow.bottom - paneNow.top);
        // OK keeps its place at the top right, the boxes at the bottom right, "+" at the
        // bottom left.
        const RECT okNow = InDialog(d, IDOK);
        EXPECT_EQ(ok.left + dw, okNow.left);
        EXPECT_EQ(ok.top, okNow.top);
        const RECT boxNow = InDialog(d, IDC_TONE_YPOS_EDIT);
        EXPECT_EQ(box.left + dw, boxNow.left);
        EXPECT_EQ(box.top + dh, boxNow.top);
        const RECT plusNow = InDialog(d, IDC_TONE_ZOOM_IN);
        EXPECT_EQ(plus.left, plusNow.left);
        EXPECT_EQ(plus.top + dh, plusNow.top);
        // The preview fills the larger pane with the filtered output.
        EXPECT_EQ(paneNow.right - paneNow.left, PaneWidth(&host.globals));
        EXPECT_EQ(paneNow.bottom - paneNow.top, PaneHeight(&host.globals));
        Repaint(d);
        EXPECT_EQ(PaneWidth(&host.globals), host.lastDisplay.map.bounds.right);
        EXPECT_EQ(PaneHeight(&host.globals), host.lastDisplay.map.bounds.bottom);
        Click(d, IDC_TONE_ZOOM_OUT);
        // Taken before OK, because the window cannot be measured once the dialog has closed.
        left = WindowSize(d.dialog);
        Click(d, IDOK);
    });
    EXPECT_TRUE(outcome.answer);

    // While the module stays loaded, the next opening takes the size and zoom left.
    host.renderCompletions = 0;
    const DialogOutcome again = Run([&](Driver& d) {
        const SIZE now = WindowSize(d.dialog);
        EXPECT_EQ(left.cx, now.cx);
        EXPECT_EQ(left.cy, now.cy);
        EXPECT_EQ(2, host.globals.zoomLevel);
        EXPECT_EQ("50%", ItemText(d, IDC_TONE_ZOOM_LABEL));
        ExpectControlsInside(d);
        Click(d, IDCANCEL);
    });
    EXPECT_FALSE(again.answer);
}

TEST_F(ToneDialogView, FitShowsTheWholeFilterRectangleAndOneHundredComesBack) {
    SetUpDialogHost(&host, 900, 1500);
    // Top, left, bottom, right: 700 rows by 1200 columns, set in from the edges of the image, so
    // that Fit is tested against the rectangle and not merely the image size.
    host.record.filterRect = Rect{100, 200, 800, 1400};
    const DialogOutcome outcome = Run([&](Driver& d) {
        Click(d, IDC_TONE_ZOOM_FIT);
        const int level = host.globals.zoomLevel;
        EXPECT_GT(level, 1);
        VRect v;
        VisibleSourceRect(&host.globals, &v);
        EXPECT_LE(v.top, 100);
        EXPECT_LE(v.left, 200);
        EXPECT_GE(v.bottom, 800);
        EXPECT_GE(v.right, 1400);
        // The largest picture that does: one level in no longer shows all of it.
        host.globals.zoomLevel = int16_t(level - 1);
        // At level n a pane pixel spans n image pixels along each axis. A pane of 200 by 150 would
        // need level 6, which spans 1200 by 900; level 5 spans 1000 by 750 and is too narrow.
        // Falling short on one axis is enough.
        const int w = int(PaneWidth(&host.globals)) * (level - 1);
        const int h = int(PaneHeight(&host.globals)) * (level - 1);
        EXPECT_TRUE(w < 1200 || h < 700);
        // The level was changed directly, behind the dialog's back, so it is put back before the
        // label and the later steps are checked against it.
        host.globals.zoomLevel = int16_t(level);
        // The percentage is rounded to the nearest whole number: level 3 gives 33 %, level 6 gives
        // 17 %.
        EXPECT_EQ(std::to_string(int(100.0 / level + 0.5)) + "%",
                  ItemText(d, IDC_TONE_ZOOM_LABEL));
        Click(d, IDC_TONE_ZOOM_ACTUAL);
        EXPECT_EQ(1, host.globals.zoomLevel);
        EXPECT_EQ("100%", ItemText(d, IDC_TONE_ZOOM_LABEL));
        // Alt and the underlined letter, from inside an edit box, which keeps its text.
        Focus(d, IDC_TONE_SCALE_EDIT);
        const std::string scale = ItemText(d, IDC_TONE_SCALE_EDIT);
        // Bit 29 says that Alt is held, and the low bits are a repeat count of 1. The message is
        // posted, not sent, so that it passes through the message loop, where a dialog's
        // underlined letters are handled.
        PostMessageA(FocusedWindow(d), WM_SYSCHAR, 'f', LPARAM(1 | (1 << 29)));
        WaitIdle(d);
        EXPECT_EQ(level, host.globals.zoomLevel);
        // The focused window is asked for again, as the first shortcut may have moved the focus.
        PostMessageA(FocusedWindow(d), WM_SYSCHAR, '1', LPARAM(1 | (1 << 29)));
        WaitIdle(d);
        EXPECT_EQ(1, host.globals.zoomLevel);
        EXPECT_EQ(scale, ItemText(d, IDC_TONE_SCALE_EDIT));
        Click(d, IDCANCEL);
    });
    EXPECT_FALSE(outcome.answer);
}

TEST_F(ToneDialogView, TheWheelZoomsAroundThePointer) {
    SetUpDialogHost(&host, 600, 800);  // at level 3 the pane still spans part of it
    const DialogOutcome outcome = Run([&](Driver& d) {
        const FilterGlobals& g = host.globals;
        const struct {
            // The turns build on each other: from level 1 out to 2 and 3, then in to 2, 1 and 0.
            // Reordering them changes the level each one should reach.
            int x, y, delta, level;
        } turns[] = {{30, 20, -120, 2},
                     {30, 20, -120, 3},
                     {60, 50, 120, 2},
                     {60, 50, 120, 1},
                     {10, 70, 120, 0}};
        for (const auto& t : turns) {
            SCOPED_TRACE(t.level);
            // The image point under the pointer has to be noted before the turn, since the turn
            // changes the mapping.
            const double row = ImageRowAt(g, t.y);
            const double column = ImageColumnAt(g, t.x);
            Wheel(d, t.x, t.y, t.delta);
            EXPECT_EQ(t.level, g.zoomLevel);
            // Within the rounding of the rectangle to whole pixels.
            const double slack = ZoomFactor(&g) + 1.0;
            EXPECT_NEAR(row, ImageRowAt(g, t.y), slack);
            EXPECT_NEAR(column, ImageColumnAt(g, t.x), slack);
        }
        // Over anything but the pane the wheel does not zoom.
        POINT outside = {2, 2};
        ClientToScreen(d.dialog, &outside);
        SendMessageA(d.dialog, WM_MOUSEWHEEL, MAKEWPARAM(0, -120),
                     MAKELPARAM(outside.x, outside.y));
        WaitIdle(d);
        // The turn sent was a zoom out, so had it been acted on, the level would have moved off 0.
        EXPECT_EQ(0, g.zoomLevel);
        Click(d, IDCANCEL);
    });
    EXPECT_FALSE(outcome.answer);
}

TEST_F(ToneDialogView, BelowOneHundredEachPanePixelIsTheBoxAverage) {
    SetUpDialogHost(&host, 600, 800);  // at level 3 the pane still spans part of it
    host.params.scale = 2;
    const DialogOutcome outcome = Run([&](Driver& d) {
        for (int n : {2, 3}) {
            SCOPED_TRACE(n);
            Click(d, IDC_TONE_ZOOM_OUT);
            // Each click goes one level out, from 1 to 2 to 3. A wrong level ends the script here,
            // because the averages would be taken over blocks of the wrong size.
            ASSERT_EQ(n, host.globals.zoomLevel);
            Repaint(d);
            EXPECT_EQ(0, BoxAverageMismatches(host, host.output, n));
        }
        // While the drag holds the button the unfiltered picture shows, averaged too.
        HWND pane = Item(d, IDC_TONE_PREVIEW);
        PlacePointer(d, IDC_TONE_PREVIEW, 20, 20);
        SendMessageA(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
        DragTo(pane, 22, 21);
        WaitIdle(d);
        // The paint must fall between button down and button up, as the comparison is with the
        // input and not the output. The level is still 3 from the loop, and the visible rectangle
        // is read after the drag has moved it.
        Repaint(d);
        EXPECT_EQ(0, BoxAverageMismatches(host, host.input, 3));
        SendMessageA(pane, WM_LBUTTONUP, 0, MAKELPARAM(22, 21));
        WaitIdle(d);
        Click(d, IDCANCEL);
    });
    EXPECT_FALSE(outcome.answer);
}

TEST_F(ToneDialogView, SliderChangesNeverBringBackTheUnfilteredPicture) {
    SetUpDialogHost(&host, 1000, 1000);
    const DialogOutcome outcome = Run([&](Driver& d) {
        ASSERT_TRUE(WaitIdle(d));
        ASSERT_GE(host.renderCompletions, 1);
        const LONG shown = host.displayCalls;
        // Reset only after the first render has completed, so that whatever was shown while the
        // dialog opened does not count.
        host.unfilteredDisplays = 0;
        host.checkPointDelayMs = 10;  // renders long enough to be painted over
        HWND slider = Item(d, IDC_TONE_COARSENESS_SLIDER);
        for (int i = 0; i < 12; ++i) {
            PressKey(d, slider, VK_RIGHT);
            // Waits on presses 0, 3, 6 and 9 and goes straight on after the others, so that
            // changes arrive both when the preview is idle and when a render may still be under
            // way.
            if (i % 3 == 0) WaitIdle(d);
            InvalidateRect(Item(d, IDC_TONE_PREVIEW), nullptr, FALSE);
            Sleep(15);
        }
        ASSERT_TRUE(WaitIdle(d));
        host.checkPointDelayMs = 0;
        Repaint(d);
        // Without several paints during the changes, a count of zero unfiltered displays would
        // prove nothing.
        EXPECT_GT(host.displayCalls, shown + 3);
        EXPECT_EQ(0, host.unfilteredDisplays);
        // Twelve presses of the right arrow, one step each from 0.
        EXPECT_EQ(12, host.params.coarseness);
        Click(d, IDOK);
    });
    EXPECT_TRUE(outcome.answer);
}

TEST_F(ToneDialogView, LanguageOfTheInterfaceChoosesTheTexts) {
    const DialogTexts& texts = ExpectedDialogTexts();
    const DialogOutcome outcome = Run([&](Driver& d) {
        EXPECT_EQ(std::wstring(texts.antialias), ItemTextW(d, IDC_TONE_ANTIALIAS));
        EXPECT_EQ(std::wstring(texts.options), ItemTextW(d, IDC_TONE_OPTIONS_GROUP));
        EXPECT_EQ(std::wstring(texts.ok), ItemTextW(d, IDOK));
        EXPECT_EQ(std::wstring(texts.cancel), ItemTextW(d, IDCANCEL));
        EXPECT_EQ(texts.coarsenessLabel, ItemText(d, IDC_TONE_COARSENESS_LABEL));
        EXPECT_EQ(texts.scaleLabel, ItemText(d, IDC_TONE_SCALE_LABEL));
        EXPECT_EQ(texts.xOffsetLabel, ItemText(d, IDC_TONE_XPOS_LABEL));
        EXPECT_EQ(texts.yOffsetLabel, ItemText(d, IDC_TONE_YPOS_LABEL));
        Click(d, IDCANCEL);
    });
    EXPECT_FALSE(outcome.answer);
    // The alert's message in the same language.
    char message[256] = {};
    // The length must be above zero before the text is compared, so a string that failed to load
    // is reported as such.
    ASSERT_GT(LoadModuleString(gModuleInstance, KESTRANE_MESSAGE_ID_ADVANCE_STATE, message,
                               sizeof message),
              0);
    EXPECT_EQ(JapaneseInterface() ? std::string(KESTRANE_TEXT_MESSAGE_ADVANCE_STATE)
                                  : std::string(KESTRANE_TEXT_MESSAGE_ADVANCE_STATE_ENGLISH),
              message);
}
