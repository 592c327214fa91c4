// Helper threads for a render pass (or for a workspace's passes): started by the pass,
// given the same task for every round of work between two check points, and joined
// before the pass returns. The calling thread is member 0 and works too; helpers are
// members 1 to helperCount.
//
// Under Wine starting costs the caller one thread creation: the helpers start one
// another (engine/crew_tree.h) while the caller goes on, and one that comes alive
// during a round takes part in it (work is taken by whoever is free, so a late helper
// only helps). A pass's last round can be final: every helper ends after its run, so that
// the threads' exits overlap what is left of the pass and the join waits only for
// threads already on their way out. The rounds are written once (work_crew.cpp) over
// the threads, semaphore and signal of engine/crew_threads.h, whose Windows twin uses
// the kernel's and whose native twin pthreads and POSIX semaphores.
#ifndef KESTRANE_WORK_CREW_H
#define KESTRANE_WORK_CREW_H

#include <stdint.h>

typedef void (*CrewTask)(void* context, int32_t member);

struct WorkCrew {
    // The helpers asked for while they are still starting one another, then those that
    // started: an upper bound until AwaitCrewStarted, exact after it.
    int32_t helperCount;
    void* state;  // the platform's threads and signals, in one block
};

// Processors this process may run on, at least 1: its affinity, not the machine's
// count, so that a process held to one processor starts no helper. On Windows a
// process may span several processor groups; every one counts.
int32_t UsableProcessorCount(void);

// Starts the first of up to helpers threads, which start the others, and returns. False
// only when the crew's block cannot be had; then nothing is started. Without helpers
// it takes no block and the caller runs every round alone.
bool StartWorkCrew(int32_t helpers, WorkCrew* crew);
// Waits until every helper's start has succeeded or failed (at once when that is
// known) and returns how many helpers there are.
int32_t AwaitCrewStarted(WorkCrew* crew);
// Runs task(context, m) for every member m at once and returns when all have ended. A
// helper may run it twice in one round (the second run finding nothing left to do),
// and one may miss a round that ended before it came alive.
void RunOnCrew(WorkCrew* crew, CrewTask task, void* context);
// RunOnCrew, after which the helpers above keep (at least 1) that ran it end, where the
// platform pays for ending threads one after another (Windows; natively only when a test
// asks): their exits then overlap what the caller and the kept helpers do next, rather
// than all coming at the end. Later rounds run the helpers that remain.
void RunOnCrewEndingAbove(WorkCrew* crew, CrewTask task, void* context, int32_t keep);
// The same as a crew's last round: each helper then ends. Later rounds run on the
// calling thread alone; StopWorkCrew still joins.
void RunFinalRoundOnCrew(WorkCrew* crew, CrewTask task, void* context);
// Ends and joins every helper and releases the block.
void StopWorkCrew(WorkCrew* crew);

#endif
