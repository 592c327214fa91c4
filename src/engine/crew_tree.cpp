/*
 * Works out the shape of a crew's start tree, with the test seam able to override how many helpers
 * the caller starts.
 */
#include "engine/crew_tree.h"

CrewStartSeam gCrewStartSeam = {0, 0, false};

// With 7 helpers and 2 roots, member 1 counts itself, then 3 to 4, then 7 to 10 cut to 7: 4 in
// all.
int32_t HelpersBelow(int32_t member, int32_t helpers, int32_t roots) {
    int32_t count = 0;
    // Each generation of the tree spans kCrewFanOut times the members of the one above.
    for (int64_t first = member, last = member; first <= helpers;
         first = roots + kCrewFanOut * (first - 1) + 1, last = roots + kCrewFanOut * last)
        count += static_cast<int32_t>((last < helpers ? last : helpers) - first + 1);
    return count;
}

int32_t CrewRoots(int32_t helpers, int32_t platformRoots) {
    const int32_t roots = gCrewStartSeam.callerStarts ? gCrewStartSeam.callerStarts
                                                      : platformRoots;
    if (roots < 1) return 1;
    return roots < helpers ? roots : helpers;
}
