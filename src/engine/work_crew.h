// Helper threads for one render pass: started by the pass, given the same task for
// every round of work between two check points, and joined before the pass returns.
// The calling thread is member 0 and works too; helpers are members 1 to helperCount.
// The Windows side uses the kernel's threads and events, the native side pthreads.
#ifndef KESTRANE_WORK_CREW_H
#define KESTRANE_WORK_CREW_H

#include <stdint.h>

typedef void (*CrewTask)(void* context, int32_t member);

struct WorkCrew {
    int32_t helperCount;
    void* state;  // the platform's threads and signals, in one block
};

// Processors this process may run on, at least 1: its affinity, not the machine's
// count, so that a process held to one processor starts no helper. On Windows a
// process may span several processor groups; every one counts.
int32_t UsableProcessorCount(void);

// Starts up to helpers threads (helperCount tells how many started). False only when
// the crew's block cannot be had; then nothing is started. Without helpers it takes
// no block and the caller runs every round alone.
bool StartWorkCrew(int32_t helpers, WorkCrew* crew);
// Runs task(context, m) for every member m at once and returns when all have ended.
void RunOnCrew(WorkCrew* crew, CrewTask task, void* context);
// Ends and joins every helper and releases the block.
void StopWorkCrew(WorkCrew* crew);

#endif
