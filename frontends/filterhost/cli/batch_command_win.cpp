// The plug-in is loaded once and stays loaded, as an editor keeps it between filter
// runs; each image is a filter run of its own. The first image that reaches the
// plug-in runs with the --set/--replay descriptor (and the dialog, when asked for);
// every later one replays silently what the plug-in recorded, as an editor repeats its
// last filter. Each image's output is staged and moved into place only when it is
// whole; a failed image leaves its destination alone and the batch goes on.
#include "batch_command.h"

#include <stdio.h>

#include <windows.h>

#include "batch_plan.h"
#include "file_system.h"
#include "host_windows.h"
#include "interrupt.h"
#include "path_checks.h"
#include "picture_io.h"
#include "run_steps.h"

namespace {

struct BatchState {
    std::vector<std::string> outputs;
    std::vector<DescriptorEntry> descriptor;  // what the next image replays
    bool dialogShown = false;
    bool cancelled = false;  // the user cancelled: no further image is filtered
    PluginKeep keep;
};

double SecondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

// The output folder, made when missing (its parent must exist); made tells whether this
// run made it.
bool MakeFolder(const std::string& path, bool* made, std::string* error) {
    *made = false;
    const PathKind kind = KindOfPath(path);
    if (kind == PathKind::folder) return true;
    if (kind == PathKind::file) {
        *error = "--out-dir " + path + " is a file, not a folder";
        return false;
    }
    if (CreateDirectoryA(path.c_str(), nullptr)) {
        *made = true;
        return true;
    }
    const DWORD why = GetLastError();
    const std::string parent = FolderOfPath(path);
    *error = "cannot create the folder " + path;
    if (why == ERROR_PATH_NOT_FOUND)
        *error += ": the folder " + parent + " does not exist";
    else if (why == ERROR_ACCESS_DENIED || why == ERROR_WRITE_PROTECT)
        *error += ": " + (parent.empty() ? std::string("the current folder") : parent) +
                  " is read-only";
    return false;
}

// Before anything is read: the destination must be free (or --force given), not the
// name of an earlier image's output, and writable.
bool CheckBatchDestination(const HostOptions& options, const BatchState& state, size_t index,
                           std::string* error) {
    const std::string& output = state.outputs[index];
    const int earlier = EarlierSameOutput(state.outputs, index);
    if (earlier >= 0) {
        *error = output + " is already the output of " + options.inputPaths[size_t(earlier)];
        return false;
    }
    if (!options.force && KindOfPath(output) != PathKind::missing) {
        *error = output + " exists (--force replaces it)";
        return false;
    }
    return true;
}

// The options of image index: its own files, and the dialog only once.
HostOptions ImageOptions(const HostOptions& options, const BatchState& state, size_t index) {
    HostOptions image = options;
    image.inputPath = options.inputPaths[index];
    image.outputPath = state.outputs[index];
    image.dialog = options.dialog && !state.dialogShown;
    return image;
}

// Filters one image; on failure returns the exit code it deserves with the reason.
int FilterImage(const LoadedPlugin& plugin, const HostOptions& options, BatchState* state,
                size_t index, BatchImageResult* result) {
    const HostOptions image = ImageOptions(options, *state, index);
    RunInputs inputs;
    std::string error;
    if (!CheckBatchDestination(options, *state, index, &error) ||
        !CheckRunFiles(image, &error) || !ReadRunImages(image, &inputs, &error) ||
        !PluginTakesImage(image, plugin, inputs.image, &error)) {
        result->width = inputs.image.width;
        result->height = inputs.image.height;
        result->detail = error;
        return exitHostError;
    }
    result->width = inputs.image.width;
    result->height = inputs.image.height;
    inputs.descriptor = state->descriptor;
    HostSession session;
    const RunOutcome outcome = RunPlugin(plugin, image, inputs, &session, &state->keep);
    state->dialogShown = state->dialogShown || image.dialog;
    if (outcome.result == userCanceledErr) state->cancelled = true;
    if (RunFailed(outcome)) {
        result->detail = Interrupted() ? "interrupted; not written" : PluginFailure(outcome);
        return exitPluginError;
    }
    if (outcome.haveRecorded) state->descriptor = outcome.recorded;
    RunFiles files;
    if (!StageRunOutputs(image, inputs, outcome, session, &files, &error) || Interrupted() ||
        !CommitRunFiles(&files, &error)) {
        if (Interrupted()) error = "interrupted; not written";
        DiscardRunFiles(&files);
        result->detail = error;
        return exitHostError;
    }
    result->written = true;
    result->detail = image.outputPath;
    return exitOk;
}

int Worse(int a, int b) { return a > b ? a : b; }

}  // namespace

int BatchCommand(const HostOptions& options) {
    BatchState state;
    LoadedPlugin plugin;
    std::string error;
    bool madeFolder = false;
    if (options.dialog && !CanShowWindows()) error = NoDisplayMessage("--dialog");
    if (!error.empty() || !LoadDescriptor(options, &state.descriptor, &error) ||
        !MakeFolder(options.outDir, &madeFolder, &error) ||
        !LoadPlugin(options.pluginPath, &plugin, &error)) {
        fprintf(stderr, "filterhost: %s\n", error.c_str());
        // A folder this run made and left empty goes again (it fails if not empty).
        if (madeFolder) RemoveDirectoryA(options.outDir.c_str());
        return exitHostError;
    }
    for (const std::string& input : options.inputPaths)
        state.outputs.push_back(
            BatchOutputPath(options.outDir, input, options.outFormat, FormatOfFile(input)));

    StartAlertWatcherIfAsked(options);
    int code = exitOk;
    int written = 0;
    const size_t count = options.inputPaths.size();
    size_t done = 0;
    for (size_t i = 0; i < count && !Interrupted(); ++i) {
        BatchImageResult result;
        result.input = options.inputPaths[i];
        LARGE_INTEGER start;
        QueryPerformanceCounter(&start);
        const int imageCode = state.cancelled ? exitPluginError
                                              : FilterImage(plugin, options, &state, i, &result);
        if (state.cancelled && result.detail.empty()) result.detail = "not filtered: cancelled";
        result.seconds = SecondsSince(start);
        fprintf(stderr, "%s\n", BatchImageLine(i, count, result).c_str());
        fflush(stderr);
        code = Worse(code, imageCode);
        if (imageCode == exitOk) ++written;
        // The image the interrupt stopped is not one the batch got through.
        if (imageCode == exitOk || !Interrupted()) ++done;
    }
    StopAlertWatcher();
    if (madeFolder && written == 0) RemoveDirectoryA(options.outDir.c_str());
    if (Interrupted()) {
        fprintf(stderr, "%s\n", BatchInterruptedLine(done, count, written).c_str());
        InterruptHandled();
        return exitPluginError;
    }
    fprintf(stderr, "%s\n", BatchSummaryLine(written, count).c_str());
    // The plug-in stays loaded until the process ends: its data slot may point into it.
    return code;
}
