#include "engine/tone_workspace.h"

#include <string.h>

#include "engine/float_control.h"

void OpenToneWorkspace(ToneWorkspace* workspace) { memset(workspace, 0, sizeof *workspace); }

void ReleaseToneWorkspace(ToneWorkspace* workspace) {
    StopWorkCrew(&workspace->crew);
    if (workspace->holdsStorage) ReleaseRenderStorage(&workspace->storage);
    OpenToneWorkspace(workspace);
}

bool FitWorkspaceStorage(const BandPlan& plan, int32_t members, ToneWorkspace* workspace) {
    const bool fitted = workspace->holdsStorage
                            ? RefitRenderStorage(plan, members, &workspace->storage)
                            : AcquireRenderStorage(plan, members, &workspace->storage);
    workspace->holdsStorage = fitted;
    return fitted;
}

bool FitWorkspaceCrew(int32_t helpers, ToneWorkspace* workspace) {
    // A crew that could not start all it was asked for is not asked again.
    if (helpers <= workspace->helpersAsked) return true;
    StopWorkCrew(&workspace->crew);
    workspace->helpersAsked = 0;
    if (!StartWorkCrew(helpers, &workspace->crew)) return false;
    workspace->helpersAsked = helpers;
    return true;
}

namespace {

// The parts not yet taken, shared by the members; each takes the next when it is free.
struct PartRound {
    CrewTask task;
    void* context;
    int32_t parts;
    int32_t next;
    uint32_t floatControl;  // the calling thread's
};

void RunParts(void* context, int32_t member) {
    PartRound* round = static_cast<PartRound*>(context);
    if (member != 0) AdoptFloatControl(round->floatControl);
    for (int32_t p = __atomic_fetch_add(&round->next, 1, __ATOMIC_RELAXED); p < round->parts;
         p = __atomic_fetch_add(&round->next, 1, __ATOMIC_RELAXED))
        round->task(round->context, p);
}

}  // namespace

void RunOnWorkspace(ToneWorkspace* workspace, CrewTask task, void* context, int32_t parts) {
    if (!workspace || parts <= 1) {
        for (int32_t p = 0; p < parts; p++) task(context, p);
        return;
    }
    const int32_t usable = UsableProcessorCount();
    // A crew that cannot start leaves no helper: RunOnCrew then runs the caller alone.
    FitWorkspaceCrew((parts < usable ? parts : usable) - 1, workspace);
    PartRound round = {task, context, parts, 0, FloatControlOfThisThread()};
    RunOnCrew(&workspace->crew, RunParts, &round);
}
