// How many threads share a render pass: one per processor the process may use, but no
// more than the pass's work pays for: starting a thread and handing it rounds of rows costs
// time of its own (much more under Wine than on Windows).
#ifndef KESTRANE_PASS_MEMBERS_H
#define KESTRANE_PASS_MEMBERS_H

#include <stdint.h>

#include "engine/band_plan.h"

struct PassMemberSettings {
    int32_t maxMembers;        // 0: one per processor the process may use
    int64_t entriesPerMember;  // map entries that pay for one more member; 0: no limit
};
// About a millisecond of one core's work on the noise and the levels of a pass.
constexpr PassMemberSettings kDefaultPassMembers = {0, int64_t(1) << 18};

// Members of a pass over this plan, the calling thread included: 1 to kMaxPassMembers.
int32_t PassMemberCount(const BandPlan& plan, const PassMemberSettings& settings);

#endif
