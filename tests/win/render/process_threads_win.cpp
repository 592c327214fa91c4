/*
 * Counts the threads of this process from a toolhelp snapshot, either the whole lot or those a
 * callback picks, and can repeat the count between one-millisecond sleeps until it equals a wanted
 * number or 20000 sleeps have passed.
 */
#include <windows.h>
#include <tlhelp32.h>

#include "process_threads.h"
#include "process_threads_win.h"

int ThreadsOfThisProcessWhere(bool (*counts)(DWORD id, const void* context),
                              const void* context) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 entry;
    // Thread32First fails unless dwSize is set beforehand.
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more;
         more = Thread32Next(snapshot, &entry)) {
        // The snapshot covers the threads of the whole system.
        if (entry.th32OwnerProcessID != GetCurrentProcessId()) continue;
        count += !counts || counts(entry.th32ThreadID, context);
    }
    CloseHandle(snapshot);
    return count;
}

int ThreadsOfThisProcess(void) { return ThreadsOfThisProcessWhere(nullptr, nullptr); }

int ThreadsOnceThereAre(int count) {
    int n = ThreadsOfThisProcess();
    for (int waited = 0; n != count && waited < 20000; waited++) {
        Sleep(1);
        n = ThreadsOfThisProcess();
    }
    // After a timeout this is the last count, so the caller has to compare it.
    return n;
}
