/*
 * Takes the smallest of the processor or configured count, the work's share, the fixed cap and the
 * plan's height, but at least one.
 */
#include "engine/pass_members.h"

#include "engine/render_storage.h"
#include "engine/work_crew.h"

int32_t PassMemberCount(const BandPlan& plan, const PassMemberSettings& settings) {
    const int64_t entries = static_cast<int64_t>(plan.mapColumns) * plan.mapRowsPerRow *
                            plan.height;
    int32_t members = settings.maxMembers > 0 ? settings.maxMembers : UsableProcessorCount();
    const int64_t per = settings.entriesPerMember;
    // At 262144 entries per member, 1000000 entries allow 3.
    if (per > 0 && entries / per < members) members = static_cast<int32_t>(entries / per);
    if (members > kMaxPassMembers) members = kMaxPassMembers;
    if (members > plan.height) members = plan.height;
    return members < 1 ? 1 : members;
}
