#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "dialog_driver.h"
#include "dialog_host.h"
#include "dialog_texts.h"
#include "kestrane_version.h"
#include "preview_protocol/preview_busy.h"
#include "ui/preview_geometry.h"
#include "ui/tone_dialog.h"
#include "ui/tone_dialog_ids.h"

// The dialog template lives in the built module; DialogBoxParamA finds it there.
class ToneDialog : public ::testing::Test {
protected:
    // Runs once for each suite, so the parameterized fixtures derived from this one load the
    // module again; Windows then returns the same handle with a higher reference count. A failed
    // assertion here leaves module null, which SetUp checks.
    static void SetUpTestSuite() {
        const char* path = getenv("KESTRANE_MODULE");
        ASSERT_NE(nullptr, path) << "KESTRANE_MODULE names the built module";
        module = LoadLibraryA(path);
        ASSERT_NE(nullptr, module) << path;
    }
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no script starts without a
        // module to take the template from.
        ASSERT_NE(nullptr, module);
        // Set anew for each test because the instance is a global, and one test below points it at
        // the test program instead.
        gModuleInstance = module;
        SetUpDialogHost(&host, 300, 400);
    }
    // Runs one dialog from opening to closing and returns its outcome for the caller to judge the
    // answer. The checks are EXPECTs because a fatal assertion needs a function returning void. A
    // fatal assertion inside a script likewise leaves just the lambda, so the checks here and in
    // the test body still run.
    DialogOutcome Run(const std::function<void(Driver&)>& script) {
        DialogOutcome outcome = RunDialogWithDriver(&host, script);
        EXPECT_TRUE(outcome.found) << "no dialog window appeared";
        EXPECT_FALSE(outcome.timedOut) << "the watchdog had to end the dialog";
        EXPECT_FALSE(outcome.leftOpen) << "the script did not end the dialog";
        return outcome;
    }
    static HMODULE module;
    DialogHost host;
};
HMODULE ToneDialog::module = nullptr;

namespace {

// The position comes back as an LRESULT; the cast to int keeps its sign, which the offset and
// coarseness sliders need.
int SliderPosition(Driver& d, int id) {
    return int(SendMessageA(Item(d, id), TBM_GETPOS, 0, 0));
}

bool Checked(Driver& d, int id) {
    return SendMessageA(Item(d, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// EM_GETSEL packs the start of the selection in the low word and its end in the high word. Equal
// halves mean a bare caret: MAKELONG(2, 2) is a caret after the second character.
DWORD Selection(Driver& d, int id) { return DWORD(SendMessageA(Item(d, id), EM_GETSEL, 0, 0)); }

}  // namespace

TEST_F(ToneDialog, OpensWithTheStoredValuesClampedAndCancelRestoresThem) {
    host.params.scale = 0;
    host.params.xOffset = 5000;
    host.params.antialias = 2;
    const DialogOutcome outcome = Run([&](Driver& d) {
        EXPECT_EQ(1, SliderPosition(d, IDC_TONE_SCALE_SLIDER));
        EXPECT_EQ("1", ItemText(d, IDC_TONE_SCALE_EDIT));
        EXPECT_EQ(1, host.params.scale);
        EXPECT_EQ(1000, SliderPosition(d, IDC_TONE_XPOS_SLIDER));
        EXPECT_EQ("1000", ItemText(d, IDC_TONE_XPOS_EDIT));
        EXPECT_EQ(1000, host.params.xOffset);
        EXPECT_EQ("0", ItemText(d, IDC_TONE_COARSENESS_EDIT));
        EXPECT_EQ("0", ItemText(d, IDC_TONE_YPOS_EDIT));
        // Antialias 2 is not "on" for the box, and stays 2 until clicked.
        EXPECT_FALSE(Checked(d, IDC_TONE_ANTIALIAS));
        EXPECT_EQ(2, host.params.antialias);
        EXPECT_EQ("100%", ItemText(d, IDC_TONE_ZOOM_LABEL));
        // Texts set at run time, and the template's own, read as Unicode, in the
        // language of the interface.
        const DialogTexts& texts = ExpectedDialogTexts();
        WCHAR caption[64] = {};
        GetWindowTextW(d.dialog, caption, 64);
        EXPECT_EQ(std::wstring(L"Kestrane " KESTRANE_VERSION_TEXT), caption);
        EXPECT_EQ(std::wstring(texts.antialias), ItemTextW(d, IDC_TONE_ANTIALIAS));
        EXPECT_EQ(std::wstring(texts.options), ItemTextW(d, IDC_TONE_OPTIONS_GROUP));
        EXPECT_EQ(std::wstring(texts.ok), ItemTextW(d, IDOK));
        EXPECT_EQ(std::wstring(texts.cancel), ItemTextW(d, IDCANCEL));
        // The first filtered preview followed the unfiltered one on its own.
        EXPECT_EQ(1, host.renderCompletions);
        EXPECT_EQ(1, host.advanceCalls);
        EXPECT_EQ(1, host.globals.zoomLevel);
        Click(d, IDCANCEL);
    });
    EXPECT_FALSE(outcome.answer);
    EXPECT_EQ(userCanceledErr, host.result);
    EXPECT_EQ(0, host.params.scale);
    EXPECT_EQ(5000, host.params.xOffset);
    EXPECT_EQ(2, host.params.antialias);
    EXPECT_EQ(nullptr, host.globals.previewPixels);
    EXPECT_EQ(nullptr, host.globals.previewMask);
}

TEST_F(ToneDialog, EditBoxesLetTheUserTypeSignsAndClearBeforeTheValueCounts) {
    const DialogOutcome outcome = Run([&](Driver& d) {
        ClearBox(d, IDC_TONE_XPOS_EDIT);
        EXPECT_EQ("", ItemText(d, IDC_TONE_XPOS_EDIT));
        // A lone sign is the start of a number, so the box must keep it and the block must stay at
        // 0. Rewriting the box at this point would make negative numbers impossible to type.
        TypeText(d, IDC_TONE_XPOS_EDIT, "-");
        EXPECT_EQ("-", ItemText(d, IDC_TONE_XPOS_EDIT));
        EXPECT_EQ(0, host.params.xOffset);
        TypeText(d, IDC_TONE_XPOS_EDIT, "5");
        EXPECT_EQ("-5", ItemText(d, IDC_TONE_XPOS_EDIT));
        EXPECT_EQ(-5, host.params.xOffset);
        EXPECT_EQ(-5, SliderPosition(d, IDC_TONE_XPOS_SLIDER));
        // The caret must still stand behind "-5" after the value has gone to the block and the
        // slider. If applying the value moved it, the next digit typed would land in the wrong
        // place.
        EXPECT_EQ(DWORD(MAKELONG(2, 2)), Selection(d, IDC_TONE_XPOS_EDIT));

        ClearBox(d, IDC_TONE_YPOS_EDIT);
        // The characters arrive one by one, and 2, 20 and 200 are all in range. The fourth makes
        // 2000, which is clamped to 1000 and written back into the box.
        TypeText(d, IDC_TONE_YPOS_EDIT, "2000");
        EXPECT_EQ("1000", ItemText(d, IDC_TONE_YPOS_EDIT));
        EXPECT_EQ(1000, host.params.yOffset);

        ClearBox(d, IDC_TONE_SCALE_EDIT);
        // The 1 is a valid scale by itself; the 5 makes 15, above the maximum, so box and block
        // both go to 10.
        TypeText(d, IDC_TONE_SCALE_EDIT, "15");
        EXPECT_EQ("10", ItemText(d, IDC_TONE_SCALE_EDIT));
        EXPECT_EQ(10, host.params.scale);

        // A cleared box waits for the focus to leave; then it counts as 0, clamped.
        ClearBox(d, IDC_TONE_SCALE_EDIT);
        EXPECT_EQ("", ItemText(d, IDC_TONE_SCALE_EDIT));
        EXPECT_EQ(10, host.params.scale);
        // Count only what leaving the box causes: nothing may still be under way.
        ASSERT_TRUE(WaitIdle(d));
        const LONG before = host.renderCompletions;
        Focus(d, IDC_TONE_COARSENESS_EDIT);
        EXPECT_EQ("1", ItemText(d, IDC_TONE_SCALE_EDIT));
        EXPECT_EQ(1, host.params.scale);
        EXPECT_EQ(before + 1, host.renderCompletions);

        // Leaving a box with an unchanged value still redraws.
        Focus(d, IDC_TONE_SCALE_EDIT);
        EXPECT_EQ(before + 2, host.renderCompletions);
        EXPECT_EQ(1, host.params.scale);

        // Only the first seven characters are read: "-000000" is 0, not -5.
        SetWindowTextA(Item(d, IDC_TONE_XPOS_EDIT), "-0000005");
        WaitIdle(d);
        EXPECT_EQ(0, host.params.xOffset);
        EXPECT_EQ("0", ItemText(d, IDC_TONE_XPOS_EDIT));

        // Text that is no number counts as 0 when the box is left.
        ClearBox(d, IDC_TONE_COARSENESS_EDIT);
        TypeText(d, IDC_TONE_COARSENESS_EDIT, "abc");
        Focus(d, IDC_TONE_YPOS_EDIT);
        EXPECT_EQ("0", ItemText(d, IDC_TONE_COARSENESS_EDIT));
        TypeText(d, IDC_TONE_COARSENESS_EDIT, "7");
        EXPECT_EQ(7, host.params.coarseness);
        Click(d, IDOK);
    });
    EXPECT_TRUE(outcome.answer);
    EXPECT_EQ(noErr, host.result);
    EXPECT_EQ(0, host.params.xOffset);
    EXPECT_EQ(1000, host.params.yOffset);
    EXPECT_EQ(1, host.params.scale);
}

TEST_F(ToneDialog, SlidersWriteTheBlockAndTheBoxAndRenderOnlyOnChange) {
    const DialogOutcome outcome = Run([&](Driver& d) {
        // A local copy of the counter. It is incremented inside the expectation wherever a render
        // is due and left alone where none is, so a surplus render makes the next comparison fail
        // too.
        LONG renders = host.renderCompletions;
        MoveSlider(d, IDC_TONE_COARSENESS_SLIDER, 40);
        EXPECT_EQ(40, host.params.coarseness);
        EXPECT_EQ("40", ItemText(d, IDC_TONE_COARSENESS_EDIT));
        EXPECT_EQ(++renders, host.renderCompletions);

        MoveSlider(d, IDC_TONE_COARSENESS_SLIDER, 40);  // no change, no render
        EXPECT_EQ(renders, host.renderCompletions);

        MoveSlider(d, IDC_TONE_SCALE_SLIDER, 99);  // the slider clamps
        EXPECT_EQ(10, host.params.scale);
        EXPECT_EQ("10", ItemText(d, IDC_TONE_SCALE_EDIT));
        EXPECT_EQ(++renders, host.renderCompletions);

        // Arrow keys on a slider that has the focus.
        HWND slider = Item(d, IDC_TONE_YPOS_SLIDER);
        // With TRUE as the last argument the message carries a window handle, and the dialog moves
        // the focus on its own thread. SetFocus called from another thread would not reach a
        // window of the dialog's input queue.
        SendMessageA(d.dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(slider), TRUE);
        // Each press is one step, from 0 to 2. The renders are not counted here, because the
        // second press may arrive while the first one's render is still running and stop it.
        PressKey(d, slider, VK_RIGHT);
        PressKey(d, slider, VK_RIGHT);
        WaitIdle(d);
        EXPECT_EQ(2, host.params.yOffset);
        EXPECT_EQ("2", ItemText(d, IDC_TONE_YPOS_EDIT));
        Click(d, IDOK);
    });
    EXPECT_TRUE(outcome.answer);
    EXPECT_EQ(40, host.params.coarseness);
    EXPECT_EQ(2, host.params.yOffset);
}

TEST_F(ToneDialog, CheckBoxTogglesAntialiasFromAStoredTwo) {
    host.params.antialias = 2;
    const DialogOutcome outcome = Run([&](Driver& d) {
        const LONG renders = host.renderCompletions;
        // The stored 2 shows as unchecked, so the first click turns the box on and writes 1. The
        // second writes 0, not the former 2: once clicked, the block holds just 0 or 1. The third
        // click leaves it on for OK to keep.
        Click(d, IDC_TONE_ANTIALIAS);
        EXPECT_TRUE(Checked(d, IDC_TONE_ANTIALIAS));
        EXPECT_EQ(1, host.params.antialias);
        Click(d, IDC_TONE_ANTIALIAS);
        EXPECT_FALSE(Checked(d, IDC_TONE_ANTIALIAS));
        EXPECT_EQ(0, host.params.antialias);
        EXPECT_EQ(renders + 2, host.renderCompletions);
        Click(d, IDC_TONE_ANTIALIAS);
        Click(d, IDOK);
    });
    EXPECT_TRUE(outcome.answer);
    EXPECT_EQ(1, host.params.antialias);
}

TEST_F(ToneDialog, ZoomButtonsStepTheLabelAndStopAtTwelveHundredPercent) {
    const char* const zoomInLabels[] = {"200%", "300%", "400%",  "500%",  "600%", "700%",
                                        "800%", "900%", "1000%", "1100%", "1200%"};
    // From 1200 % back out past 100 %; below it "-" climbs the levels 2, 3, 4, 6, 8, 12,
    // 16, 24, 32 and 48.
    const char* const zoomOutLabels[] = {
        "1100%", "1000%", "900%", "800%", "700%", "600%", "500%", "400%", "300%", "200%", "100%",
        "50%",   "33%",   "25%",  "17%",  "13%",  "8%",   "6%",   "4%",   "3%",   "2%"};
    const DialogOutcome outcome = Run([&](Driver& d) {
        LONG renders = host.renderCompletions;
        for (const char* label : zoomInLabels) {
            Click(d, IDC_TONE_ZOOM_IN);
            EXPECT_EQ(label, ItemText(d, IDC_TONE_ZOOM_LABEL));
            EXPECT_EQ(++renders, host.renderCompletions) << label;
        }
        // Levels of 1 and above divide: level n shows 1/n of full size. From 0 down each level
        // adds 100 %, so the percentage is (2 - level) × 100: level 0 is 200 % and level -10 is
        // 1200 %.
        EXPECT_EQ(-10, host.globals.zoomLevel);
        Click(d, IDC_TONE_ZOOM_IN);  // already at the bound: nothing changes
        EXPECT_EQ("1200%", ItemText(d, IDC_TONE_ZOOM_LABEL));
        EXPECT_EQ(renders, host.renderCompletions);
        EXPECT_EQ(-10, host.globals.zoomLevel);
        // Below 100 % the label is 100 / level rounded to the nearest whole number, with halves
        // going up: 100 / 6 gives 17 %, 100 / 8 = 12.5 gives 13 %, and 100 / 48 gives 2 %.
        for (const char* label : zoomOutLabels) {
            Click(d, IDC_TONE_ZOOM_OUT);
            EXPECT_EQ(label, ItemText(d, IDC_TONE_ZOOM_LABEL));
            EXPECT_EQ(++renders, host.renderCompletions) << label;
        }
        EXPECT_EQ(48, host.globals.zoomLevel);
        // "+" climbs back down the same levels.
        Click(d, IDC_TONE_ZOOM_IN);
        EXPECT_EQ("3%", ItemText(d, IDC_TONE_ZOOM_LABEL));
        EXPECT_EQ(32, host.globals.zoomLevel);
        Click(d, IDOK);
    });
    EXPECT_TRUE(outcome.answer);
}

TEST_F(ToneDialog, DraggingThePanePansByTheZoomFactor) {
    const DialogOutcome outcome = Run([&](Driver& d) {
        HWND pane = Item(d, IDC_TONE_PREVIEW);
        PlacePointer(d, IDC_TONE_PREVIEW, 50, 50);
        // The pan starts at the centre of the image of 300 rows by 400 columns.
        EXPECT_EQ(150.0, host.globals.panRow);
        EXPECT_EQ(200.0, host.globals.panColumn);

        LONG renders = host.renderCompletions;
        SendMessageA(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
        // The picture follows the pointer, so the pan moves the opposite way. Five pixels right
        // and three down at 100 % take column 200 to 195 and row 150 to 147.
        DragTo(pane, 55, 53);
        WaitForPan(d, 147.0, 195.0);
        // Past the pane's left edge the position is negative and still counts.
        DragTo(pane, -10, 53);
        WaitForPan(d, 147.0, 260.0);
        EXPECT_EQ(renders, host.renderCompletions);  // moves show the unfiltered picture
        SendMessageA(pane, WM_LBUTTONUP, 0, MAKELPARAM(-10, 53));
        WaitIdle(d);
        EXPECT_EQ(++renders, host.renderCompletions);  // the release asks for a render

        Click(d, IDC_TONE_ZOOM_IN);  // level 0: half an image pixel per pane pixel
        PlacePointer(d, IDC_TONE_PREVIEW, 50, 50);
        // Puts the pan back at the centre, since the first drag left it at 147 and 260. This has
        // to come before the press, which fixes the pan the drag starts from. At 200 % the same
        // movement counts half: 200 - 2.5 = 197.5 and 150 - 1.5 = 148.5.
        host.globals.panRow = 150;
        host.globals.panColumn = 200;
        SendMessageA(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
        DragTo(pane, 55, 53);
        WaitForPan(d, 148.5, 197.5);
        SendMessageA(pane, WM_LBUTTONUP, 0, MAKELPARAM(55, 53));
        // Without the button, moves change nothing.
        SendMessageA(pane, WM_MOUSEMOVE, 0, MAKELPARAM(80, 80));
        EXPECT_EQ(148.5, host.globals.panRow);
        WaitIdle(d);
        Click(d, IDOK);
    });
    EXPECT_TRUE(outcome.answer);
}

TEST_F(ToneDialog, PreviewShowsTheFilteredOutputOverTheVisibleRectangle) {
    host.params.scale = 3;
    const DialogOutcome outcome = Run([&](Driver& d) {
        HWND pane = Item(d, IDC_TONE_PREVIEW);
        // Read before the pane is invalidated, so that the wait below ends on a new paint and not
        // on one from the opening. The wait for idle after it keeps the last record from changing
        // while it is compared.
        const LONG shown = host.displayCalls;
        InvalidateRect(pane, nullptr, FALSE);
        ASSERT_TRUE(WaitFor(
            d, [&] { return host.displayCalls > shown; }, "a repaint"));
        ASSERT_TRUE(WaitIdle(d));

        const int paneW = PaneWidth(&host.globals);
        const int paneH = PaneHeight(&host.globals);
        // Guards the comparison below: with an empty pane its loops would run zero times and
        // report no mismatch.
        EXPECT_GT(paneW, 50);
        EXPECT_GT(paneH, 50);
        const DisplayRecord& shot = host.lastDisplay;
        EXPECT_EQ(1, shot.map.version);
        EXPECT_EQ(plugInModeRGBColor, shot.map.imageMode);
        EXPECT_EQ(paneH, shot.map.bounds.bottom);
        EXPECT_EQ(paneW, shot.map.bounds.right);
        EXPECT_EQ(3 * paneW, shot.map.rowBytes);
        EXPECT_EQ(3, shot.map.colBytes);
        EXPECT_FALSE(shot.hadMask);
        EXPECT_TRUE(shot.hadContext);
        EXPECT_EQ(0, shot.dstRow);
        EXPECT_EQ(0, shot.dstCol);
        EXPECT_EQ(paneH, shot.source.bottom);
        EXPECT_EQ(paneW, shot.source.right);

        VRect visible;
        VisibleSourceRect(&host.globals, &visible);
        // The first count must end at 0: each sample shown equals the delivered output. The second
        // must not, because a picture equal to the source throughout would mean the filter had
        // changed nothing and the first count proved little. At 100 % one pane pixel is one image
        // pixel, so adding the rectangle's corner gives the image position.
        int mismatches = 0, filtered = 0;
        for (int i = 0; i < paneH; ++i) {
            for (int j = 0; j < paneW; ++j) {
                for (int k = 0; k < 3; ++k) {
                    const uint8_t got = shot.pixels[size_t(i) * shot.map.rowBytes + j * 3 + k];
                    const int r = visible.top + i;
                    const int c = visible.left + j;
                    mismatches += got != HostSample(&host, host.output, r, c, k);
                    filtered += got != HostSample(&host, host.source, r, c, k);
                }
            }
        }
        EXPECT_EQ(0, mismatches);
        EXPECT_GT(filtered, 0);
        Click(d, IDOK);
    });
    EXPECT_TRUE(outcome.answer);
}

struct EndingCase {
    const char* name;
    void (*end)(Driver& d);
    int16_t result;
    bool confirmed;
};

// GoogleTest finds this by argument type when it prints a parameter, so it must be in the
// namespace of the struct. Without it, messages would show the raw bytes.
void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class ToneDialogEnding : public ToneDialog, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(ToneDialogEnding, ResultBlockAndAnswerFollowTheWayOut) {
    const EndingCase& c = GetParam();
    host.params.xOffset = 12;
    const DialogOutcome outcome = Run([&](Driver& d) {
        // Moves the value away from the stored 12, so the two outcomes can be told apart: 300
        // means confirmed and 12 means restored.
        MoveSlider(d, IDC_TONE_XPOS_SLIDER, 300);
        EXPECT_EQ(300, host.params.xOffset);
        c.end(d);
        // The two close cases just post a message and return at once; the wait gives the dialog
        // time to act on it before the script finishes.
        WaitIdle(d);
    });
    EXPECT_EQ(c.confirmed, outcome.answer != 0);
    EXPECT_EQ(c.result, host.result);
    EXPECT_EQ(c.confirmed ? 300 : 12, host.params.xOffset);
    EXPECT_EQ(nullptr, host.globals.previewPixels);
    EXPECT_EQ(0, gPreviewBusy);
    // The whole-image request stays in force for the final run.
    EXPECT_EQ(300, host.record.inRect.bottom);
    EXPECT_EQ(400, host.record.inRect.right);
}

const EndingCase kEndings[] = {
    {"OkButton", [](Driver& d) { Click(d, IDOK); }, noErr, true},
    {"EnterInAnEditBox",
     [](Driver& d) {
         Focus(d, IDC_TONE_SCALE_EDIT);
         PressKey(d, FocusedWindow(d), VK_RETURN);
     },
     noErr, true},
    {"CancelButton", [](Driver& d) { Click(d, IDCANCEL); }, userCanceledErr, false},
    {"Escape", [](Driver& d) { PressKey(d, FocusedWindow(d), VK_ESCAPE); }, userCanceledErr,
     false},
    {"EscapeInAnEditBox",
     [](Driver& d) {
         // The box already holds "300" from the slider, so the 7 is appended. The change counts
         // immediately, yet Escape must bring back the 12 stored at the start, not the 300 from
         // before the typing.
         TypeText(d, IDC_TONE_XPOS_EDIT, "7");  // "3007", clamped to 1000
         PressKey(d, FocusedWindow(d), VK_ESCAPE);
     },
     userCanceledErr, false},
    {"CloseMessage", [](Driver& d) { PostMessageA(d.dialog, WM_CLOSE, 0, 0); }, userCanceledErr,
     false},
    {"CloseBox", [](Driver& d) { PostMessageA(d.dialog, WM_SYSCOMMAND, SC_CLOSE, 0); },
     userCanceledErr, false},
};

INSTANTIATE_TEST_SUITE_P(Ways, ToneDialogEnding, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<EndingCase>& param) {
                             // The name becomes part of the test's name, so it may hold just
                             // letters, digits and underscores and must be unique within its
                             // table.
                             return std::string(param.param.name);
                         });

TEST_F(ToneDialog, WithoutATemplateNothingIsConfirmed) {
    gModuleInstance = GetModuleHandleA(nullptr);  // the test program has no dialog 102
    // Starts from success, so that the cancel code can only have been set by the call. A failed
    // DialogBoxParamA returns -1, which is not zero and must not pass for a confirmation.
    host.result = noErr;
    EXPECT_FALSE(RunToneDialog(&host.globals));
    EXPECT_EQ(userCanceledErr, host.result);
    EXPECT_EQ(0, host.advanceCalls);

    host.result = -30;  // an earlier error stays
    EXPECT_FALSE(RunToneDialog(&host.globals));
    EXPECT_EQ(-30, host.result);
}

namespace {

// Width in pixels of text drawn in the control's own font.
int TextWidth(HWND control, const std::string& text) {
    HDC dc = GetDC(control);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size = {};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
}

}  // namespace

TEST_F(ToneDialog, EveryValueOfEachRangeShowsInFullInItsBox) {
    const struct {
        int box;
        int minimum;
        int maximum;
    } ranges[] = {
        {IDC_TONE_COARSENESS_EDIT, -100, 100},
        {IDC_TONE_SCALE_EDIT, 1, 10},
        {IDC_TONE_XPOS_EDIT, -1000, 1000},
        {IDC_TONE_YPOS_EDIT, -1000, 1000},
    };
    const DialogTexts& texts = ExpectedDialogTexts();
    const struct {
        int label;
        const char* text;
    } labels[] = {
        {IDC_TONE_COARSENESS_LABEL, texts.coarsenessLabel},
        {IDC_TONE_SCALE_LABEL, texts.scaleLabel},
        {IDC_TONE_XPOS_LABEL, texts.xOffsetLabel},
        {IDC_TONE_YPOS_LABEL, texts.yOffsetLabel},
    };
    const DialogOutcome outcome = Run([&](Driver& d) {
        for (const auto& r : ranges) {
            SCOPED_TRACE(r.box);
            HWND box = Item(d, r.box);
            // The formatting rectangle: the client area less the box's margins.
            RECT shown = {};
            SendMessageA(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&shown));
            int widest = 0;
            std::string widestText;
            // Tries each value and not just the two ends, because in a proportional font the
            // widest text need not be the largest number: digits can differ in width, and a minus
            // sign adds its own.
            for (int v = r.minimum; v <= r.maximum; ++v) {
                const std::string text = std::to_string(v);
                const int width = TextWidth(box, text);
                if (width > widest) {
                    widest = width;
                    widestText = text;
                }
            }
            EXPECT_LE(widest, shown.right - shown.left) << "\"" << widestText << "\"";
        }
        for (const auto& l : labels) {
            SCOPED_TRACE(l.text);
            HWND label = Item(d, l.label);
            EXPECT_EQ(l.text, ItemText(d, l.label));
            RECT client = {};
            GetClientRect(label, &client);
            EXPECT_LE(TextWidth(label, l.text), client.right - client.left);
        }
        Click(d, IDCANCEL);
    });
    EXPECT_FALSE(outcome.answer);
}

// Text typed into a box that has not yet counted (a cleared box, a lone sign) is
// applied by OK however OK is given, and dropped by Cancel however Cancel is given.
struct PendingTextCase {
    const char* name;
    int box;
    const char* typed;  // after clearing the box
    void (*end)(Driver& d);
    bool confirmed;
    int16_t scale;    // expected afterwards, from a stored 5
    int16_t xOffset;  // expected afterwards, from a stored 12
};

void PrintTo(const PendingTextCase& c, std::ostream* os) { *os << c.name; }

class ToneDialogPendingText : public ToneDialog,
                              public ::testing::WithParamInterface<PendingTextCase> {};

TEST_P(ToneDialogPendingText, OkAppliesItAndCancelDropsIt) {
    const PendingTextCase& c = GetParam();
    // Both values are set in each case, so that the one whose box is left alone is also shown to
    // survive. An OK after clearing the scale box gives 1 and 12; a cancel gives 5 and 12.
    host.params.scale = 5;
    host.params.xOffset = 12;
    const DialogOutcome outcome = Run([&](Driver& d) {
        ClearBox(d, c.box);
        // For the cases with an empty string this types nothing, and the cleared box itself is the
        // pending text.
        TypeText(d, c.box, c.typed);
        // Still pending: the block holds the stored values.
        EXPECT_EQ(5, host.params.scale);
        EXPECT_EQ(12, host.params.xOffset);
        c.end(d);
        WaitIdle(d);
    });
    EXPECT_EQ(c.confirmed, outcome.answer != 0);
    EXPECT_EQ(c.confirmed ? noErr : userCanceledErr, host.result);
    EXPECT_EQ(c.scale, host.params.scale);
    EXPECT_EQ(c.xOffset, host.params.xOffset);
}

// The key goes to whichever control has the focus, so after typing it is meant to reach the edit
// box whose text is pending. That is the path where OK is given without the box being left first.
void PressEnter(Driver& d) { PressKey(d, FocusedWindow(d), VK_RETURN); }
void PressEscape(Driver& d) { PressKey(d, FocusedWindow(d), VK_ESCAPE); }
void ClickOk(Driver& d) { Click(d, IDOK); }
void ClickCancel(Driver& d) { Click(d, IDCANCEL); }

// A cleared scale box counts as 0, which the slider clamps to 1; a lone "-" counts as 0.
const PendingTextCase kPendingTexts[] = {
    {"EnterAfterClearingScale", IDC_TONE_SCALE_EDIT, "", PressEnter, true, 1, 12},
    {"OkClickAfterClearingScale", IDC_TONE_SCALE_EDIT, "", ClickOk, true, 1, 12},
    {"EnterAfterALoneMinus", IDC_TONE_XPOS_EDIT, "-", PressEnter, true, 5, 0},
    {"OkClickAfterALoneMinus", IDC_TONE_XPOS_EDIT, "-", ClickOk, true, 5, 0},
    {"EscapeAfterClearingScale", IDC_TONE_SCALE_EDIT, "", PressEscape, false, 5, 12},
    {"CancelClickAfterClearingScale", IDC_TONE_SCALE_EDIT, "", ClickCancel, false, 5, 12},
    {"EscapeAfterALoneMinus", IDC_TONE_XPOS_EDIT, "-", PressEscape, false, 5, 12},
    {"CancelClickAfterALoneMinus", IDC_TONE_XPOS_EDIT, "-", ClickCancel, false, 5, 12},
};

INSTANTIATE_TEST_SUITE_P(Ways, ToneDialogPendingText, ::testing::ValuesIn(kPendingTexts),
                         [](const ::testing::TestParamInfo<PendingTextCase>& param) {
                             return std::string(param.param.name);
                         });

namespace {

// The slider's pixels as they are on its window now, row by row, 0x00RRGGBB.
struct Capture {
    int width;
    int height;
    std::vector<uint32_t> pixels;
    // Masks the top byte, which has no defined meaning in a 32-bit BI_RGB pixel and could make
    // equal colours compare unequal. The caller must keep x and y inside the captured size.
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x] & 0xFFFFFF; }
};

// Copies what is already on the window and does not ask the control to draw itself again. A
// repaint would hide just what the thumb checks look for, such as an old thumb left behind.
Capture CaptureWindow(HWND window) {
    RECT client = {};
    GetClientRect(window, &client);
    Capture c;
    c.width = client.right;
    c.height = client.bottom;
    c.pixels.assign(size_t(c.width) * c.height, 0);
    HDC source = GetDC(window);
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = c.width;
    info.bmiHeader.biHeight = -c.height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, c.width, c.height, source, 0, 0, SRCCOPY);
    // GDI may still hold the copy in its batch; the bits can be read directly only after a flush.
    // Rows of 32-bit pixels need no padding, so a single memcpy takes the whole picture.
    GdiFlush();
    memcpy(c.pixels.data(), bits, c.pixels.size() * 4);
    // The bitmap has to leave the context before it is deleted, because GDI does not delete a
    // bitmap that is still selected.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, source);
    return c;
}

// Where a slider draws the thumb of a position: the thumb's left edge moves from the
// channel's left end to its right end less the thumb's width, in proportion.
int ExpectedThumbCentre(HWND slider, int position) {
    RECT channel = {}, thumb = {};
    SendMessageA(slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    SendMessageA(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const int thumbWidth = thumb.right - thumb.left;
    const int minimum = int(SendMessageA(slider, TBM_GETRANGEMIN, 0, 0));
    const int maximum = int(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0));
    const int travel = channel.right - channel.left - thumbWidth;
    return channel.left + travel * (position - minimum) / (maximum - minimum) + thumbWidth / 2;
}

// The thumbs drawn on the slider's window, found in a row of its pixels that crosses
// the thumb above the channel, where nothing else is drawn: each run of pixels that
// differ from the background is one thumb.
std::vector<int> DrawnThumbCentres(HWND slider) {
    RECT channel = {};
    SendMessageA(slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    const Capture c = CaptureWindow(slider);
    const int row = channel.top - 2;
    // The top right corner lies outside channel and thumb and so gives the colour that counts as
    // not drawn.
    const uint32_t background = c.At(c.width - 1, 0);
    std::vector<int> centres;
    int runStart = -1;
    // Goes one step past the last column, where drawn is false without a pixel being read, so a
    // thumb touching the right edge is closed too. A run over columns 20 to 30 ends at x = 31 and
    // gives (20 + 31 - 1) / 2 = 25.
    for (int x = 0; x <= c.width; ++x) {
        const bool drawn = x < c.width && c.At(x, row) != background;
        if (drawn && runStart < 0) runStart = x;
        if (!drawn && runStart >= 0) {
            centres.push_back((runStart + x - 1) / 2);
            runStart = -1;
        }
    }
    return centres;
}

// One thumb on the screen, where the slider's position puts it.
void ExpectThumbShowsPosition(Driver& d, int id) {
    HWND slider = Item(d, id);
    const int position = int(SendMessageA(slider, TBM_GETPOS, 0, 0));
    const int expected = ExpectedThumbCentre(slider, position);
    const std::vector<int> drawn = DrawnThumbCentres(slider);
    // Two runs mean an old thumb was not erased, and none means nothing was painted. The assertion
    // is fatal because the next line reads the first element.
    ASSERT_EQ(1u, drawn.size()) << "thumbs drawn for position " << position;
    // Two pixels of tolerance absorb the rounding in the expected place and in the measured
    // centre.
    EXPECT_NEAR(expected, drawn[0], 2) << "position " << position;
}

}  // namespace

TEST_F(ToneDialog, EachThumbIsDrawnWhereItsValueIs) {
    // These two start away from the ends of their ranges, so the first pass also checks thumbs
    // placed by stored values before anything is typed.
    host.params.scale = 4;
    host.params.yOffset = -500;
    const int sliders[] = {IDC_TONE_COARSENESS_SLIDER, IDC_TONE_SCALE_SLIDER,
                           IDC_TONE_XPOS_SLIDER, IDC_TONE_YPOS_SLIDER};
    // Coarseness comes twice, so its thumb is moved once to the middle of the right half and then
    // all the way to the left end. Each row is typed into a box, and it is the matching slider
    // that gets checked.
    const struct {
        int box;
        const char* typed;
        int slider;
    } edits[] = {
        {IDC_TONE_COARSENESS_EDIT, "50", IDC_TONE_COARSENESS_SLIDER},
        {IDC_TONE_SCALE_EDIT, "10", IDC_TONE_SCALE_SLIDER},
        {IDC_TONE_XPOS_EDIT, "-700", IDC_TONE_XPOS_SLIDER},
        {IDC_TONE_YPOS_EDIT, "0", IDC_TONE_YPOS_SLIDER},
        {IDC_TONE_COARSENESS_EDIT, "-100", IDC_TONE_COARSENESS_SLIDER},
    };
    const DialogOutcome outcome = Run([&](Driver& d) {
        for (int id : sliders) {
            SCOPED_TRACE(id);
            ExpectThumbShowsPosition(d, id);
        }
        for (const auto& e : edits) {
            SCOPED_TRACE(e.typed);
            ClearBox(d, e.box);
            TypeText(d, e.box, e.typed);
            // The thumb is captured from the window, so the dialog has to finish handling the
            // typed text and repainting first.
            ASSERT_TRUE(WaitIdle(d));
            ExpectThumbShowsPosition(d, e.slider);
        }
        Click(d, IDCANCEL);
    });
    EXPECT_FALSE(outcome.answer);
}
