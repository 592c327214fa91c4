// How many threads share a render pass: one per logical processor, but only for a
// pass with enough work to pay for starting them.
#ifndef KESTRANE_PASS_MEMBERS_H
#define KESTRANE_PASS_MEMBERS_H

#include <stdint.h>

#include "render/band_plan.h"

struct PassMemberSettings {
    int32_t maxMembers;  // 0: one per logical processor
    int64_t minEntries;  // map entries below which the host's thread works alone
};
// Plain data; only tests and benchmarks change it.
extern PassMemberSettings gPassMemberSettings;

// Members of a pass over this plan, the host's thread included: 1 to kMaxPassMembers.
int32_t PassMemberCount(const BandPlan& plan);

#endif
