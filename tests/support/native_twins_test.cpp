// The native twins of the platform services the doubles replace, linked as every
// native program but the tests links them: no dialog, no string table, no message
// box, no message queue. The doubles answer as these do when a test scripts nothing.
#include <gtest/gtest.h>

#include "host/filter_globals.h"
#include "preview_protocol/poll_preview_cancel.h"
#include "preview_protocol/preview_busy.h"
#include "ui/alert.h"
#include "ui/alert_box.h"
#include "ui/alert_strings.h"
#include "ui/tone_dialog.h"

namespace {

struct DialogCase {
    const char* name;
    int16_t resultBefore;
    int16_t resultAfter;
};

class NativeDialog : public ::testing::TestWithParam<DialogCase> {};

TEST_P(NativeDialog, ConfirmsNothingAndKeepsAnEarlierError) {
    FilterRecord record = {};
    int16_t result = GetParam().resultBefore;
    FilterGlobals globals = {};
    globals.filterRecord = &record;
    globals.result = &result;
    EXPECT_FALSE(RunToneDialog(&globals));
    EXPECT_EQ(GetParam().resultAfter, result);
}

INSTANTIATE_TEST_SUITE_P(
    Results, NativeDialog,
    ::testing::Values(DialogCase{"NoErrorBecomesCancelled", noErr, userCanceledErr},
                      DialogCase{"MemFullStays", memFullErr, memFullErr},
                      DialogCase{"CancelledStays", userCanceledErr, userCanceledErr}),
    [](const ::testing::TestParamInfo<DialogCase>& param) {
        return std::string(param.param.name);
    });

TEST(NativeAlertBox, HasNoStringsAndShowsNoBox) {
    char buffer[8] = "stale";
    EXPECT_EQ(0, LoadModuleString(nullptr, KESTRANE_MESSAGE_ID_ADVANCE_STATE, buffer,
                                  int(sizeof buffer)));
    EXPECT_EQ('\0', buffer[0]) << "no string leaves an empty one";
    char untouched = 'x';
    EXPECT_EQ(0, LoadModuleString(nullptr, 1, &untouched, 0));
    EXPECT_EQ('x', untouched) << "a buffer of no bytes is not written";
    EXPECT_EQ(0, ShowWarningBox(nullptr, "text"));
}

TEST(NativeAlertBox, TheAdvanceStateCheckStillRefusesWithoutTheCallback) {
    EXPECT_FALSE(CheckAdvanceState(nullptr, nullptr));
}

TEST(NativePoll, NothingAsksARenderToStopEvenWhileAPreviewIsBusy) {
    EXPECT_EQ(0, PollPreviewCancel());
    gPreviewBusy = 1;
    const int answer = PollPreviewCancel();
    gPreviewBusy = 0;
    EXPECT_EQ(0, answer);
}

}  // namespace
