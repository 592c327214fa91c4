// What a caller that runs pass after pass over the same picture (the dialog's
// previews) keeps from one to the next: the level bands and the members' scratch,
// and the helper threads. A fresh pass would take and touch its storage anew and start
// and join its helpers each time, a cost of its own under Wine; a pass given a
// workspace reuses what it holds when that is big enough, takes more when not, and
// leaves everything there when it returns.
//
// The helpers then outlive the pass but not the caller: whoever opens a workspace
// releases it before its own call returns to the host (the dialog, as it ends), so no
// helper runs between two of the host's calls or after the module is unloaded. Between
// passes the helpers wait, taking no processor time.
#ifndef KESTRANE_TONE_WORKSPACE_H
#define KESTRANE_TONE_WORKSPACE_H

#include <stdint.h>

#include "engine/render_storage.h"
#include "engine/work_crew.h"

struct ToneWorkspace {
    RenderStorage storage;  // held when holdsStorage
    bool holdsStorage;
    WorkCrew crew;         // started by the first pass that wanted helpers
    int32_t helpersAsked;  // what the crew was started with (it may have fewer)
};

// An empty workspace: no block, no thread. A zeroed one is empty too, so module-wide
// data can be one without start-up code.
void OpenToneWorkspace(ToneWorkspace* workspace);
// Joins every helper and releases every block; the workspace is empty again.
void ReleaseToneWorkspace(ToneWorkspace* workspace);

// For the pass: the storage for this plan and these members (false: none could be
// had; the workspace then holds no storage), and a crew of at least helpers helpers
// if that many can be started.
bool FitWorkspaceStorage(const BandPlan& plan, int32_t members, ToneWorkspace* workspace);
bool FitWorkspaceCrew(int32_t helpers, ToneWorkspace* workspace);

// Work of the caller's between passes (the preview's box averaging): task(context, p)
// runs once for every part p in [0, parts), on the workspace's helpers and the calling
// thread, each helper under the calling thread's floating-point modes; returns when all
// have ended. The crew is started (up to one member per usable processor, no more than
// parts) if it is smaller. Without a workspace, or when no helper can be had, the
// calling thread runs every part itself. A task only computes: it calls nothing of the
// host's, since it runs off the calling thread.
void RunOnWorkspace(ToneWorkspace* workspace, CrewTask task, void* context, int32_t parts);

#endif
