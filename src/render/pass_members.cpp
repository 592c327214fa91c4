#include "render/pass_members.h"

#include "render/render_storage.h"
#include "render/work_crew.h"

// About a millisecond of one core's work on the noise and the levels of a pass.
PassMemberSettings gPassMemberSettings = {0, 1 << 18};

int32_t PassMemberCount(const BandPlan& plan) {
    const int64_t entries = static_cast<int64_t>(plan.mapColumns) * plan.mapRowsPerRow *
                            plan.height;
    int32_t members = gPassMemberSettings.maxMembers > 0 ? gPassMemberSettings.maxMembers
                                                         : LogicalProcessorCount();
    const int64_t per = gPassMemberSettings.entriesPerMember;
    if (per > 0 && entries / per < members) members = static_cast<int32_t>(entries / per);
    if (members > kMaxPassMembers) members = kMaxPassMembers;
    if (members > plan.height) members = plan.height;
    return members < 1 ? 1 : members;
}
