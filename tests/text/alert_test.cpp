// The advanceState check and the warning it shows, through the recording box.
#include <gtest/gtest.h>

#include <string>

#include "alert_record.h"
#include "ui/alert.h"
#include "ui/alert_strings.h"

namespace {

OSErr HOSTCALL AdvanceStateStub() { return 0; }

// The length comes from byte 0, not from a NUL, so a wrong length byte shows up in the comparison.
std::string TextOf(const PString& s) {
    return std::string(reinterpret_cast<const char*>(s.bytes + 1), s.bytes[0]);
}

// The search resumes after the inserted text, so a replacement that itself contains the searched
// text cannot loop for ever.
std::string Replaced(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) {
        text.replace(at, what.size(), with);
        at += with.size();
    }
    return text;
}

class AlertTest : public ::testing::Test {
protected:
    AlertRecord record = AlertRecord();
    // Must stay below record: members are destroyed in reverse order, so the slot gets its old
    // value back while the record it pointed at still exists.
    const ScopedSeam<AlertRecord*> recording{&gAlertRecording, &record};
    // Its address is a non-null module value that the test can recognize in the record; nothing is
    // read through it here.
    int moduleToken = 0;
    void* module = &moduleToken;
};

TEST_F(AlertTest, PresentCallbackShowsNothing) {
    EXPECT_TRUE(CheckAdvanceState(AdvanceStateStub, module));
    EXPECT_EQ(record.shownCount, 0);
}

TEST_F(AlertTest, MissingCallbackShowsOneWarningQuotingTheVersion) {
    EXPECT_FALSE(CheckAdvanceState(nullptr, module));
    EXPECT_EQ(record.shownCount, 1);
    EXPECT_EQ(record.lastModule, module);
    EXPECT_EQ(record.lastOwner, nullptr);
    EXPECT_EQ(record.lastMessageId, 16992);
    const std::string text = TextOf(record.lastText);
    EXPECT_EQ(text, Replaced(KESTRANE_TEXT_MESSAGE_ADVANCE_STATE, "^1", "3.0"));
    EXPECT_NE(text.find("filter interface 3.0 or later"), std::string::npos);
    // (A bare '^' may still be there: 0x5E is also a Shift_JIS trail byte.)
    EXPECT_EQ(text.find("^1"), std::string::npos);
}

TEST_F(AlertTest, AlertIdZeroShowsNothing) {
    PString value;
    RealToPString(&value, 3.0, 1);
    // Message id and value are usable here, so the zero alert id alone keeps the box away.
    EXPECT_EQ(ShowWarningAlert(module, nullptr, 0, 16992, &value, nullptr), 0);
    EXPECT_EQ(record.shownCount, 0);
}

TEST_F(AlertTest, MessageIdZeroGivesAnEmptyMessage) {
    ShowWarningAlert(module, nullptr, 16990, 0, nullptr, nullptr);
    EXPECT_EQ(record.shownCount, 1);
    EXPECT_EQ(record.lastText.bytes[0], 0);
}

TEST_F(AlertTest, UnknownMessageIdGivesAnEmptyMessage) {
    // An id without a text still shows the box, with a length byte of 0.
    ShowWarningAlert(module, nullptr, 16990, 123, nullptr, nullptr);
    EXPECT_EQ(record.shownCount, 1);
    EXPECT_EQ(record.lastText.bytes[0], 0);
}

// The allowance of 4 is ample: "^1" becoming "3.0" adds one character.
TEST(AlertStrings, FitTheLoadBufferAfterSubstitution) {
    // LoadStringA gets 255 bytes; the texts stay well inside, even with ^1 filled in.
    EXPECT_LT(std::string(KESTRANE_TEXT_MESSAGE_ADVANCE_STATE).size() + 4, 254u);
    EXPECT_LT(std::string(KESTRANE_TEXT_ALERT_ADVANCE_STATE).size(), 254u);
}

}  // namespace
