// How a crew's helpers start one another, so that the caller's thread starts only the
// first: helper m starts helpers kCrewFanOut * (m - 1) + 2 onwards (kCrewFanOut of
// them, those up to the crew's size) before it works. The crew grows as a tree while
// the caller's first round runs, and no thread spends more than kCrewFanOut thread
// creations (a quarter of a millisecond each under Wine) before it works.
#ifndef KESTRANE_CREW_TREE_H
#define KESTRANE_CREW_TREE_H

#include <stdint.h>

enum : int32_t { kCrewFanOut = 2, kMaxCrewHelpers = 63 };

inline int32_t FirstHelperStartedBy(int32_t member) { return kCrewFanOut * (member - 1) + 2; }

// Helpers of a crew of helpers helpers that exist only if member does: itself and
// everything it starts, directly or not.
int32_t HelpersBelow(int32_t member, int32_t helpers);

// A test seam (tests/support/scoped_seam.h): bit m set makes the start of helper m fail
// as if the system had refused the thread. Zero: every start is the system's to refuse.
struct CrewStartSeam {
    uint64_t failingHelpers;
};
extern CrewStartSeam gCrewStartSeam;

inline bool HelperStartRefused(int32_t member) {
    return (gCrewStartSeam.failingHelpers >> member) & 1u;
}

#endif
