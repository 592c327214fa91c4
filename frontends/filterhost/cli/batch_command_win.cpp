// The plug-in is loaded once and stays loaded, as an editor keeps it between filter
// runs; each image is a filter run of its own. The first image that reaches the
// plug-in runs with the --set/--replay descriptor (and the dialog, when asked for);
// every later one replays silently what the plug-in recorded, as an editor repeats its
// last filter. Each image's output is staged and moved into place only when it is
// whole; a failed image leaves its destination alone and the batch goes on. The
// plug-in's runs follow one another on this thread; the reading before them and the
// writing after them are the pipeline's helpers' (batch_pipeline.h).
#include "batch_command.h"

#include <stdio.h>

#include <new>
#include <stdexcept>

#include <windows.h>

#include "batch_budget.h"
#include "batch_pipeline.h"
#include "batch_plan.h"
#include "batch_threads.h"
#include "file_system.h"
#include "host_report.h"
#include "host_windows.h"
#include "interrupt.h"
#include "memory_budget.h"
#include "path_checks.h"
#include "picture_io.h"
#include "picture_size.h"
#include "process_memory.h"
#include "run_steps.h"

namespace {

// One picture on its way through the pipeline: read by a helper, filtered on this
// thread, written by a helper.
struct BatchPicture {
    HostOptions options;  // its own files; the dialog is decided when it is filtered
    LARGE_INTEGER start = LARGE_INTEGER();  // when its read began
    uint64_t bytes = 0;                     // the decoded picture (and mask) as read
    RunInputs inputs;
    HostImage output;
    bool readable = false;
    bool interrupted = false;  // the user's interrupt had come when its outcome was known
    int code = exitOk;
    BatchImageResult result;
};

struct BatchState {
    const HostOptions* options = nullptr;
    const LoadedPlugin* plugin = nullptr;
    std::vector<std::string> outputs;
    std::vector<BatchPicture> pictures;
    std::vector<DescriptorEntry> descriptor;  // what the next image replays
    bool dialogShown = false;
    bool cancelled = false;  // the user cancelled: no further image is filtered
    PluginKeep keep;
    int code = exitOk;
    int written = 0;
    size_t done = 0;  // pictures the batch got through, failed or not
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

// The options of image index: its own files (the report is the batch's).
HostOptions ImageOptions(const HostOptions& options, const BatchState& state, size_t index) {
    HostOptions image = options;
    image.inputPath = options.inputPaths[index];
    image.outputPath = state.outputs[index];
    image.reportPath.clear();
    image.dialog = false;
    return image;
}

uint64_t MaskBytes(const HostOptions& options) {
    PictureSize size;
    return !options.maskPath.empty() && PictureSizeOf(options.maskPath, &size)
               ? size.width * size.height
               : 0;
}

// The copy made by a helper, whose thread has no handler for a failed allocation.
bool CopyPicture(const HostImage& from, HostImage* to) {
    HostImage copy;
    copy.width = from.width;
    copy.height = from.height;
    copy.colourPlanes = from.colourPlanes;
    copy.hasAlpha = from.hasAlpha;
    copy.bytesPerSample = from.bytesPerSample;
    try {
        copy.pixels.assign(from.pixels.begin(), from.pixels.end());
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    *to = std::move(copy);
    return true;
}

// What the picture will hold at most, from its file's header.
uint64_t CostOf(const BatchState& state, size_t index) {
    PictureSize size;
    if (!PictureSizeOf(state.options->inputPaths[index], &size)) return kUnknownCost;
    return PictureCost(size.fileBytes, PictureBytes(size) + MaskBytes(*state.options));
}

// On a helper: the checks of the picture's files, its read, and whether the plug-in
// takes it; returns what it holds until it is filtered.
uint64_t ReadPictureOf(BatchState* state, size_t index) {
    BatchPicture& picture = state->pictures[index];
    QueryPerformanceCounter(&picture.start);
    picture.options = ImageOptions(*state->options, *state, index);
    picture.result.input = picture.options.inputPath;
    RunInputs& inputs = picture.inputs;
    std::string error;
    if (!CheckBatchDestination(*state->options, *state, index, &error) ||
        !CheckRunFiles(picture.options, &error) ||
        !ReadRunImages(picture.options, &inputs, &error) ||
        !PluginTakesImage(picture.options, *state->plugin, inputs.image, &error)) {
        picture.result.width = inputs.image.width;
        picture.result.height = inputs.image.height;
        picture.result.detail = error;
        picture.code = exitHostError;
        picture.inputs = RunInputs();
        return 0;
    }
    picture.result.width = inputs.image.width;
    picture.result.height = inputs.image.height;
    // The plug-in's result starts as a copy of the picture: made here, off its thread.
    if (!CopyPicture(inputs.image, &picture.output)) {
        picture.result.detail = picture.options.inputPath + ": out of memory for the image";
        picture.code = exitHostError;
        picture.inputs = RunInputs();
        return 0;
    }
    picture.readable = true;
    picture.bytes = uint64_t(inputs.image.pixels.size()) + inputs.mask.pixels.size();
    return PictureCost(0, picture.bytes);
}

// On this thread, one picture after another: the plug-in's run. The first image that
// reaches it shows the dialog when one was asked for.
FilterVerdict FilterPictureOf(BatchState* state, size_t index, bool wasRead) {
    BatchPicture& picture = state->pictures[index];
    FilterVerdict verdict;
    if (state->cancelled || !wasRead) {
        picture.start.QuadPart = 0;
        picture.interrupted = Interrupted();
        picture.result = BatchImageResult();
        picture.result.input = state->options->inputPaths[index];
        picture.result.detail = "not filtered: cancelled";
        picture.code = exitPluginError;
        picture.inputs = RunInputs();
        return verdict;
    }
    picture.interrupted = Interrupted();
    if (!picture.readable) return verdict;
    picture.options.dialog = state->options->dialog && !state->dialogShown;
    picture.inputs.descriptor = state->descriptor;
    HostSession session;
    session.result = std::move(picture.output);
    session.resultPrepared = true;
    const RunOutcome outcome = RunPlugin(*state->plugin, picture.options, picture.inputs,
                                         &session, &state->keep);
    state->dialogShown = state->dialogShown || picture.options.dialog;
    picture.interrupted = Interrupted();
    if (outcome.result == userCanceledErr) {
        state->cancelled = true;
        verdict.stopReading = true;
    }
    if (RunFailed(outcome)) {
        picture.result.detail = Interrupted() ? "interrupted; not written"
                                              : PluginFailure(outcome);
        picture.code = exitPluginError;
        picture.inputs = RunInputs();
        return verdict;
    }
    if (outcome.haveRecorded) state->descriptor = outcome.recorded;
    picture.output = std::move(session.result);
    verdict.write = true;
    // The picture as read goes with the result: the helper that writes it frees it.
    verdict.keep = PictureCost(0, picture.bytes);
    return verdict;
}

// On a helper: the picture staged and moved into place, unless the user interrupted.
void WritePictureOf(BatchState* state, size_t index) {
    BatchPicture& picture = state->pictures[index];
    RunFiles files;
    std::string error;
    if (!StagePictureFile(&files, picture.options.outputPath, picture.output,
                          picture.inputs.metadata, picture.options.jpegQuality, &error) ||
        Interrupted() || !CommitRunFiles(&files, &error)) {
        if (Interrupted()) error = "interrupted; not written";
        DiscardRunFiles(&files);
        picture.result.detail = error;
        picture.code = exitHostError;
    } else {
        picture.result.written = true;
        picture.result.detail = picture.options.outputPath;
    }
    picture.interrupted = Interrupted();
    picture.output = HostImage();
    picture.inputs = RunInputs();
}

int Worse(int a, int b) { return a > b ? a : b; }

// On this thread, in the inputs' order: the picture's line.
void FinishPictureOf(BatchState* state, size_t index) {
    BatchPicture& picture = state->pictures[index];
    picture.result.seconds = picture.start.QuadPart ? SecondsSince(picture.start) : 0.0;
    fprintf(stderr, "%s\n",
            BatchImageLine(index, state->pictures.size(), picture.result).c_str());
    fflush(stderr);
    state->code = Worse(state->code, picture.code);
    if (picture.code == exitOk) ++state->written;
    // The image the interrupt stopped is not one the batch got through.
    if (picture.code == exitOk || !picture.interrupted) ++state->done;
}

// --report: the batch's figures, staged and moved into place as a run's files are.
bool WriteBatchReport(const HostOptions& options, const BatchState& state,
                      const BatchPipelineFigures& figures, uint64_t startMemory) {
    if (options.reportPath.empty()) return true;
    BatchReport report;
    report.exitCode = state.code;
    report.images = state.pictures.size();
    report.written = state.written;
    report.helpers = figures.helpers;
    report.startMemory = startMemory;
    report.picturesLimit = figures.limit;
    report.mostHeld = figures.mostHeld;
    report.mostPictures = figures.mostPictures;
    report.peakMemory = PeakProcessMemory();
    report.filterMs = figures.filterMs;
    report.waitedMs = figures.waitedMs;
    RunFiles files;
    std::string error;
    if (StageTextFile(&files, options.reportPath, BatchReportText(report), &error) &&
        CommitRunFiles(&files, &error))
        return true;
    DiscardRunFiles(&files);
    fprintf(stderr, "filterhost: cannot write report %s\n", options.reportPath.c_str());
    return false;
}

// A helper's stage whose allocation fails (a path, a message) fails its picture: no
// handler above a helper's thread would catch it.
template <typename Stage>
uint64_t OnHelper(BatchState* state, size_t index, Stage stage) {
    try {
        return stage();
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    BatchPicture& picture = state->pictures[index];
    picture.inputs = RunInputs();
    picture.output = HostImage();
    picture.readable = false;
    picture.result.written = false;
    picture.result.detail = "out of memory; not written";
    picture.code = exitHostError;
    return 0;
}

BatchPipelineFigures RunPictures(BatchState* state) {
    BatchStages stages;
    stages.count = state->pictures.size();
    stages.costOf = [state](size_t i) { return CostOf(*state, i); };
    stages.read = [state](size_t i) {
        return OnHelper(state, i, [state, i] { return ReadPictureOf(state, i); });
    };
    stages.filter = [state](size_t i, bool wasRead) {
        return FilterPictureOf(state, i, wasRead);
    };
    stages.write = [state](size_t i) {
        OnHelper(state, i, [state, i] {
            WritePictureOf(state, i);
            return uint64_t(0);
        });
    };
    stages.finish = [state](size_t i) { FinishPictureOf(state, i); };
    stages.goOn = [] { return !Interrupted(); };
    // A progress bar is drawn while the plug-in runs: each picture's line comes before it.
    stages.tellInTurn = !state->options->quiet;
    const uint64_t limit = BatchMemoryLimit(HostMemoryBudget());
    return RunBatchPipeline(stages, limit, BatchHelpers(stages.count, UsableProcessors()));
}

}  // namespace

int BatchCommand(const HostOptions& options) {
    BatchState state;
    LoadedPlugin plugin;
    std::string error;
    bool madeFolder = false;
    if (options.dialog && !CanShowWindows()) error = NoDisplayMessage("--dialog");
    if (!error.empty() || !LoadDescriptor(options, &state.descriptor, &error) ||
        (!options.reportPath.empty() && !CheckFileToWrite(options.reportPath, &error)) ||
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

    state.options = &options;
    state.plugin = &plugin;
    state.pictures.resize(options.inputPaths.size());

    StartAlertWatcherIfAsked(options);
    const uint64_t startMemory = ProcessMemoryNow();
    const BatchPipelineFigures figures = RunPictures(&state);
    StopAlertWatcher();
    const size_t count = state.pictures.size();
    if (madeFolder && state.written == 0) RemoveDirectoryA(options.outDir.c_str());
    if (Interrupted()) {
        fprintf(stderr, "%s\n", BatchInterruptedLine(state.done, count, state.written).c_str());
        InterruptHandled();
        return exitPluginError;
    }
    fprintf(stderr, "%s\n", BatchSummaryLine(state.written, count).c_str());
    if (!WriteBatchReport(options, state, figures, startMemory))
        return state.code == exitOk ? exitHostError : state.code;
    // The plug-in stays loaded until the process ends: its data slot may point into it.
    return state.code;
}
