#include "engine/tone_workspace.h"

#include <string.h>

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
