#include "render/pass_members.h"

#include "render/render_storage.h"
#include "render/work_crew.h"

// About a millisecond of noise on one core: below that, starting threads costs more
// than they give.
PassMemberSettings gPassMemberSettings = {0, 1 << 18};

int32_t PassMemberCount(const BandPlan& plan) {
    const int64_t entries = static_cast<int64_t>(plan.mapColumns) * plan.mapRowsPerRow *
                            plan.height;
    if (entries < gPassMemberSettings.minEntries) return 1;
    int32_t members = gPassMemberSettings.maxMembers > 0 ? gPassMemberSettings.maxMembers
                                                         : LogicalProcessorCount();
    if (members > kMaxPassMembers) members = kMaxPassMembers;
    if (members > plan.height) members = plan.height;
    return members < 1 ? 1 : members;
}
