// The dialog opened and closed again and again while other threads of the process
// start, use the window manager and end, as the threads of an editor (or of a host's
// alert watcher) do. Opening the dialog must not wait on them: each round's watchdog
// ends the process if a round never returns.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdlib.h>

#include <atomic>
#include <thread>
#include <vector>

#include "dialog_driver.h"
#include "dialog_host.h"
#include "ui/tone_dialog.h"

namespace {

// A thread's short life: it makes a window (under a Japanese locale that brings up its
// input-method window too), lets the window manager work, and ends.
void ShortLivedWindowThread() {
    HWND window = CreateWindowExA(0, "STATIC", "busy", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    if (window) DestroyWindow(window);
}

TEST(ToneDialogOpening, OpensWhileOtherThreadsComeAndGo) {
    static HMODULE module = LoadLibraryA(getenv("KESTRANE_MODULE"));
    ASSERT_NE(nullptr, module);
    gModuleInstance = module;
    DialogHost host;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        SetUpDialogHost(&host, 40, 60);
        std::atomic<bool> stop{false};
        std::vector<std::thread> starters;
        for (int k = 0; k < 3; ++k) {
            starters.emplace_back([&stop] {
                while (!stop.load()) std::thread(ShortLivedWindowThread).join();
            });
        }
        const DialogOutcome outcome = RunDialogWithDriver(
            &host, [](Driver& d) { Click(d, IDCANCEL); }, 60000);
        stop.store(true);
        for (std::thread& t : starters) t.join();
        EXPECT_TRUE(outcome.found);
        EXPECT_FALSE(outcome.timedOut);
        EXPECT_FALSE(outcome.answer);
    }
}

}  // namespace
