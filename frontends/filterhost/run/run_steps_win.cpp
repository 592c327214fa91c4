// The steps that need Windows: loading the plug-in, its owner window, the alert
// watcher, and staging the files the run writes.
#include "run_steps.h"

#include "host_windows.h"
#include "moveable_block.h"

bool LoadPluginForImage(const HostOptions& options, const HostImage& image, LoadedPlugin* plugin,
                        std::string* error) {
    if (!LoadPlugin(options.pluginPath, plugin, error)) return false;
    if (PluginTakesImage(options, *plugin, image, error)) return true;
    UnloadPlugin(plugin);
    return false;
}

void StartAlertWatcherIfAsked(const HostOptions& options) {
    if (options.closeAlerts || options.confirmDialogMs >= 0)
        StartAlertWatcher(options.confirmDialogMs);
}

RunOutcome RunPlugin(const LoadedPlugin& plugin, const HostOptions& options,
                     const RunInputs& inputs, HostSession* session, PluginKeep* keep) {
    // Only a run that shows the dialog gets an owner window: the first window of a
    // process is what starts Wine's desktop process, which costs a silent run about
    // 0.2 s. Without one the plug-in's platform data holds no window, as a host without
    // a document window gives it.
    void* owner = options.dialog ? CreateOwnerWindow(true) : nullptr;
    const RunOutcome outcome = RunFilter(plugin.entry, options, inputs.image, inputs.mask,
                                         inputs.descriptor, owner, session, keep);
    DestroyOwnerWindow(owner);
    return outcome;
}

bool StageRunOutputs(const HostOptions& options, const RunInputs& inputs,
                     const RunOutcome& outcome, const HostSession& session, RunFiles* files,
                     std::string* error) {
    if (!StagePictureFile(files, options.outputPath, session.result, inputs.metadata,
                          options.jpegQuality, error))
        return false;
    if (options.recordPath.empty()) return true;
    const std::string text = outcome.haveRecorded ? FormatDescriptorText(outcome.recorded) : "";
    return StageTextFile(files, options.recordPath, text, error);
}

bool StageBridgeFile(const HostOptions& options, const PluginKeep& keep, HostSession* session,
                     RunFiles* files, std::string* error) {
    if (options.bridgePath.empty()) return true;
    const std::string text = BridgeFileText(options, keep, session);
    // The bridge frees the block it made; the plug-in has its own by now, or none.
    if (session->bridgeBlock != keep.parameters) FreeMoveableBlock(session->bridgeBlock);
    session->bridgeBlock = nullptr;
    return StageTextFile(files, options.bridgePath, text, error);
}
