#include "engine/crew_tree.h"

CrewStartSeam gCrewStartSeam = {0};

int32_t HelpersBelow(int32_t member, int32_t helpers) {
    int32_t count = 0;
    // Each generation of the tree spans kCrewFanOut times the members of the one above.
    for (int64_t first = member, last = member; first <= helpers;
         first = FirstHelperStartedBy(static_cast<int32_t>(first)),
                 last = FirstHelperStartedBy(static_cast<int32_t>(last)) + kCrewFanOut - 1)
        count += static_cast<int32_t>((last < helpers ? last : helpers) - first + 1);
    return count;
}
