// The pass's helper threads in a real Windows process: they exist while the pass
// runs, the host's callbacks come on the calling thread, and none is left once the
// pass has ended, finished or cancelled.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include "fake_image_host.h"
#include "render/pass_members.h"
#include "render/render_tone.h"

namespace {

int ThreadsOfThisProcess() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 entry;
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more;
         more = Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == GetCurrentProcessId();
    CloseHandle(snapshot);
    return count;
}

struct Watch {
    DWORD caller = 0;
    int offCallerCalls = 0;
    int mostThreads = 0;
    int abortsUntilStop = 0;  // 0: never stop
    int aborts = 0;
};
Watch gWatch;

void HOSTCALL WatchProgress(int32_t, int32_t) {
    gWatch.offCallerCalls += GetCurrentThreadId() != gWatch.caller;
    const int n = ThreadsOfThisProcess();
    if (n > gWatch.mostThreads) gWatch.mostThreads = n;
}

Boolean HOSTCALL WatchAbort(void) {
    gWatch.offCallerCalls += GetCurrentThreadId() != gWatch.caller;
    return ++gWatch.aborts == gWatch.abortsUntilStop;
}

TEST(RenderThreads, HelpersWorkDuringThePassAndNoneOutlivesIt) {
    const PassMemberSettings saved = gPassMemberSettings;
    gPassMemberSettings = PassMemberSettings{6, 0};
    for (int stopAt : {0, 2, 5}) {
        SCOPED_TRACE("stop at abort call " + std::to_string(stopAt));
        FakeHost host({450, 300, 3, plugInModeRGBColor});
        host.FillIn([](int r, int c, int p) { return uint32_t((r + 3 * c + 5 * p) & 255); });
        host.params.antialias = 1;
        host.record.progressProc = WatchProgress;
        host.record.abortProc = WatchAbort;
        gWatch = Watch();
        gWatch.caller = GetCurrentThreadId();
        gWatch.abortsUntilStop = stopAt;
        // Wine may start threads of its own (when the host's buffers are made, say):
        // the count to come back to is the one just before the pass.
        const int before = ThreadsOfThisProcess();
        ASSERT_GT(before, 0);
        RenderTone(&host.globals);
        EXPECT_EQ(host.result, stopAt ? userCanceledErr : noErr);
        EXPECT_EQ(gWatch.offCallerCalls, 0);
        EXPECT_EQ(gWatch.mostThreads, before + 5) << "five helpers beside the caller";
        // A crew not joined would leave its five helpers waiting for a next round.
        EXPECT_EQ(ThreadsOfThisProcess(), before);
    }
    gPassMemberSettings = saved;
}

}  // namespace
