#include <dirent.h>
#include <sched.h>
#include <time.h>

#include "process_threads.h"

int ThreadsOfThisProcess(void) {
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return -1;
    while (const dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
    closedir(tasks);
    return count;
}

int ThreadsOnceThereAre(int count) {
    int n = ThreadsOfThisProcess();
    const timespec pause = {0, 1000000};
    for (int waited = 0; n != count && waited < 20000; waited++) {
        nanosleep(&pause, nullptr);
        n = ThreadsOfThisProcess();
    }
    return n;
}
