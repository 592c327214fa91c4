// The host's calling sequence: About, or Parameters (with the dialog), Prepare, Start,
// Continue until the plug-in empties its rectangles, Finish.
#ifndef FILTERHOST_RUN_SEQUENCE_H
#define FILTERHOST_RUN_SEQUENCE_H

#include <string>
#include <vector>

#include "descriptor_text.h"
#include "host_interface.h"
#include "host_session.h"
#include "plugin_guard.h"

struct RunOutcome {
    int16_t result = 0;
    std::string failedSelector;  // empty when every call succeeded
    std::vector<DescriptorEntry> recorded;
    bool haveRecorded = false;
    int liveHandles = 0;  // host handles left after the run, the parameter handle aside
    bool parametersIsHostHandle = false;
    int runsDone = 0;
    int recordInfo = 0;           // as the plug-in left it after the last run
    double selectorMs[6] = {};    // time inside the plug-in per selector, over all runs
    bool bigCoordinates = false;  // the last run's plug-in used bigDocumentData
    bool wrotePastDepth = false;  // an old host's record changed after depth
    // A fault inside the plug-in: nothing more was called, not even Finish.
    PluginFault fault;
    std::string crash;  // the message for it
};

// What stays with the loaded plug-in from one filter run to the next, as a host keeps
// it: the plug-in's data slot and its parameter handle.
struct PluginKeep {
    intptr_t data = 0;
    Handle parameters = nullptr;
};

// About with a platform data whose window is owner; a fault inside it fills *fault.
int16_t RunAbout(PluginMainProc entry, void* owner, PluginFault* fault, std::string* crash);

// Runs the filter options.runs times through entry (a loaded plug-in's, or a module's
// PluginMain linked into a native test) with this host's suites: the filter record
// filled for input, advanceState serving its requests, the descriptor replayed and
// what the plug-in records read back. input and mask are the full-size documents (a
// mask of width 0 for none); the result of the last run is left in session->result.
// owner is the window for the platform data, null for none. keep carries the
// plug-in's data slot and parameter handle in and out.
RunOutcome RunFilter(PluginMainProc entry, const HostOptions& options, const HostImage& input,
                     const HostImage& mask, const std::vector<DescriptorEntry>& descriptor,
                     void* owner, HostSession* session, PluginKeep* keep);

// A one-line name for a plug-in result code.
std::string ResultName(int16_t result);

#endif
