#include <windows.h>
#include <tlhelp32.h>

#include "process_threads.h"

int ThreadsOfThisProcess(void) {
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

int ThreadsOnceThereAre(int count) {
    int n = ThreadsOfThisProcess();
    for (int waited = 0; n != count && waited < 20000; waited++) {
        Sleep(1);
        n = ThreadsOfThisProcess();
    }
    return n;
}
