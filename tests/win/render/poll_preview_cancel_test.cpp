// The preview poll against a real message queue of the test thread.
#include <windows.h>
#include <gtest/gtest.h>

#include <vector>

#include "preview_protocol/poll_preview_cancel.h"
#include "preview_protocol/preview_busy.h"
#include "preview_protocol/preview_messages.h"

namespace {

std::vector<UINT> gDispatched;

// Records the five message kinds the tests post and leaves out the rest, such as those that
// creating the window sends, so that the exact comparisons of gDispatched hold.
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_PREVIEW_CANCEL ||
        message == WM_PREVIEW_REDRAW || message == WM_CLOSE)
        gDispatched.push_back(message);
    // The default handling of WM_CLOSE destroys the window, so a close that got dispatched would
    // take the fixture's window with it.
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

// A message-only window on this thread (hidden, and it needs no display), a clean
// queue, and gPreviewBusy put back afterwards.
class PollTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = RecordingProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "KestranePollTest";
        // The class outlives the test: in a later test of the same process this call fails, and
        // CreateWindowA uses the class already registered.
        RegisterClassA(&wc);
        window = CreateWindowA("KestranePollTest", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               wc.hInstance, nullptr);
        ASSERT_NE(window, nullptr);
        Drain();
        // Cleared after the drain, because PeekMessageA can itself deliver sent messages to
        // RecordingProc.
        gDispatched.clear();
        savedBusy = gPreviewBusy;
    }
    void TearDown() override {
        gPreviewBusy = savedBusy;
        DestroyWindow(window);
        Drain();
    }
    void Drain() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void Post(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
        ASSERT_TRUE(PostMessageA(window, message, wparam, lparam));
    }
    // Messages still queued, in order, removing them.
    std::vector<MSG> Remaining() {
        std::vector<MSG> left;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) left.push_back(msg);
        return left;
    }
    static std::vector<UINT> Numbers(const std::vector<MSG>& msgs) {
        std::vector<UINT> numbers;
        for (const MSG& m : msgs) numbers.push_back(m.message);
        return numbers;
    }
    HWND window = nullptr;
    int savedBusy = 0;
};

TEST_F(PollTest, CancelDispatchesUpToItselfDrainsFurtherCancelsKeepsTheRest) {
    gPreviewBusy = 1;
    Post(WM_MOUSEMOVE, 0, MAKELPARAM(1, 2));
    Post(WM_PREVIEW_CANCEL);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
    Post(WM_PREVIEW_CANCEL);
    // Of the four messages, the move and the first cancel are dispatched, the second cancel is
    // removed without a dispatch, and the button press between them stays queued.
    EXPECT_EQ(PollPreviewCancel(), 1);
    EXPECT_EQ(gDispatched, (std::vector<UINT>{WM_MOUSEMOVE, WM_PREVIEW_CANCEL}));
    const std::vector<MSG> left = Remaining();
    ASSERT_EQ(Numbers(left), std::vector<UINT>{WM_LBUTTONDOWN});
    EXPECT_EQ(left[0].lParam, MAKELPARAM(3, 4));
}

TEST_F(PollTest, NotBusyLooksAtNothing) {
    gPreviewBusy = 0;
    Post(WM_MOUSEMOVE);
    Post(WM_PREVIEW_CANCEL);
    EXPECT_EQ(PollPreviewCancel(), 0);
    EXPECT_TRUE(gDispatched.empty());
    EXPECT_EQ(Numbers(Remaining()), (std::vector<UINT>{WM_MOUSEMOVE, WM_PREVIEW_CANCEL}));
}

TEST_F(PollTest, EmptyQueueGoesOnAndOrdinaryMessagesAreDispatched) {
    gPreviewBusy = 1;
    // With nothing queued the call returns 0 instead of waiting for a message.
    EXPECT_EQ(PollPreviewCancel(), 0);
    Post(WM_MOUSEMOVE);
    Post(WM_PREVIEW_REDRAW, 1);
    EXPECT_EQ(PollPreviewCancel(), 0);
    EXPECT_EQ(gDispatched, (std::vector<UINT>{WM_MOUSEMOVE, WM_PREVIEW_REDRAW}));
    EXPECT_TRUE(Remaining().empty());
}

TEST_F(PollTest, CloseDropsRedrawsAndIsPostedAgainUndispatched) {
    gPreviewBusy = 1;
    Post(WM_CLOSE, 7, 9);
    Post(WM_PREVIEW_REDRAW, 1);
    Post(WM_MOUSEMOVE);
    Post(WM_PREVIEW_REDRAW, 0);
    // The close gives 1 with no cancel queued. Both redraws go, whatever their wparam, while the
    // mouse move stays; the close, first in the queue before, now comes after the move because
    // posting appends it at the end.
    EXPECT_EQ(PollPreviewCancel(), 1);
    EXPECT_TRUE(gDispatched.empty());
    const std::vector<MSG> left = Remaining();
    ASSERT_EQ(Numbers(left), (std::vector<UINT>{WM_MOUSEMOVE, WM_CLOSE}));
    EXPECT_EQ(left[1].hwnd, window);
    // 7 and 9 are arbitrary marks: they show that the close is posted again with its own
    // parameters.
    EXPECT_EQ(left[1].wParam, 7u);
    EXPECT_EQ(left[1].lParam, 9);
}

}  // namespace
