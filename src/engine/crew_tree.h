// How a crew's helpers start one another, so that the caller's thread need not start
// them all: the caller starts the first roots helpers, and helper m starts the
// kCrewFanOut helpers from roots + kCrewFanOut * (m - 1) + 1 on (those up to the crew's
// size) before it works. Under Wine a thread's creation holds its creator for about a
// quarter of a millisecond: there the caller starts one and the crew grows as a tree
// while the caller's first round runs. Natively a creation costs the caller little and
// a tree only adds its generations' wake-ups, so the caller starts every helper.
#ifndef KESTRANE_CREW_TREE_H
#define KESTRANE_CREW_TREE_H

#include <stdint.h>

enum : int32_t { kCrewFanOut = 2, kMaxCrewHelpers = 63 };

inline int32_t FirstHelperStartedBy(int32_t member, int32_t roots) {
    return roots + kCrewFanOut * (member - 1) + 1;
}

// Helpers of a crew of helpers helpers that exist only if member does: itself and
// everything it starts, directly or not.
int32_t HelpersBelow(int32_t member, int32_t helpers, int32_t roots);

// A test seam (tests/support/scoped_seam.h): bit m of failingHelpers set makes the
// start of helper m fail as if the system had refused the thread; callerStarts, when
// not 0, is how many helpers the caller starts itself, in place of the platform's
// choice; endingAbove makes helpers end early (RunOnCrewEndingAbove) natively too.
// Zero: the module's own behaviour.
struct CrewStartSeam {
    uint64_t failingHelpers;
    int32_t callerStarts;
    bool endingAbove;
};
extern CrewStartSeam gCrewStartSeam;

inline bool HelperStartRefused(int32_t member) {
    return (gCrewStartSeam.failingHelpers >> member) & 1u;
}

// The helpers the caller starts itself: the platform's choice, 1 to helpers.
int32_t CrewRoots(int32_t helpers, int32_t platformRoots);

#endif
