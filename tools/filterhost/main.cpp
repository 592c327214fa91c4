// filterhost.exe: runs a Photoshop-compatible filter plug-in on a PNG image.
#include <stdio.h>

#include <windows.h>

#include <new>
#include <stdexcept>

#include "descriptor_text.h"
#include "filter_record.h"
#include "host_options.h"
#include "host_report.h"
#include "host_windows.h"
#include "pipl_reader.h"
#include "plugin_loader.h"
#include "png_image.h"
#include "run_files.h"
#include "run_sequence.h"

namespace {

// Runs a filter plug-in on one image, prints its properties or shows its about box, and turns the
// result into an exit code. For a filter run, RunCommand checks the destinations, reads the
// inputs, loads the plug-in, runs it and stages the outputs, and each step starts only if the one
// before succeeded. Both commands end in Finish, which takes a Finisher holding the staged files
// and pointers to what the run has produced so far. Nothing reaches its final place before Finish
// commits it, so a run that fails earlier leaves no picture behind.
enum ExitCode { exitOk = 0, exitHostError = 1, exitPluginError = 2 };

// The pointers borrow the command's locals, so Finish must be called while those still live.
// outcome and session stay null until the plug-in has run, and the report is then built from the
// code and message alone.
struct Finisher {
    const HostOptions* options = nullptr;
    const RunOutcome* outcome = nullptr;
    const HostSession* session = nullptr;
    RunFiles files;  // what a successful run writes, staged until the end
};

// Ends the run: a failed one discards its staged files, and the report joins them.
// Every file is then moved into place, or none is.
int Finish(Finisher& finisher, int code, const std::string& message) {
    if (!message.empty()) fprintf(stderr, "filterhost: %s\n", message.c_str());
    // Called on every path, also where no watcher was started, such as a run refused for its
    // options.
    StopAlertWatcher();
    // The discard comes before the report is staged: a failed run thus loses its picture and
    // descriptor but still commits its report.
    if (code != exitOk) DiscardRunFiles(&finisher.files);
    const std::string& reportPath = finisher.options->reportPath;
    std::string error;
    if (!reportPath.empty() &&
        !StageTextFile(&finisher.files, reportPath,
                       HostReportText(code, message, finisher.outcome, finisher.session),
                       &error)) {
        fprintf(stderr, "filterhost: cannot write report %s\n", reportPath.c_str());
        DiscardRunFiles(&finisher.files);
        // An earlier failure keeps its own code: 2 from the plug-in stays 2, while a run that was
        // good until now turns from 0 into 1.
        return code == exitOk ? exitHostError : code;
    }
    if (!CommitRunFiles(&finisher.files, &error)) {
        fprintf(stderr, "filterhost: %s\n", error.c_str());
        return code == exitOk ? exitHostError : code;
    }
    return code;
}

void PrintInfo(const std::string& path, const PiplInfo& pipl) {
    printf("plug-in:     %s\n", path.c_str());
    printf("kind:        8BFM (filter)\n");
    printf("category:    %s\n", pipl.category.c_str());
    printf("menu name:   %s\n", pipl.name.c_str());
    printf("entry point: %s\n", pipl.entryPoint.c_str());
    printf("mode flags:  %02X %02X %02X %02X\n", pipl.modeFlags[0], pipl.modeFlags[1],
           pipl.modeFlags[2], pipl.modeFlags[3]);
    printf("enabled if:  %s\n", pipl.enableExpression.empty() ? "(none)" : pipl.enableExpression.c_str());
    printf("modes:       %s\n", ModeListText(pipl).c_str());
    if (pipl.haveTerminology)
        printf("terminology: class %s, event %s, resource %d, \"%s\"\n",
               pipl.terminologyClass.c_str(), pipl.terminologyEvent.c_str(), pipl.terminologyId,
               pipl.terminologyName.c_str());
    else
        printf("terminology: (none)\n");
    std::string keys;
    // The separator goes before each key but the first, so keys aaaa and bbbb give 'aaaa' 'bbbb'
    // with no blank at either end.
    for (const std::string& key : pipl.keys) keys += (keys.empty() ? "" : " ") + ("'" + key + "'");
    printf("properties:  %d: %s\n", pipl.propertyCount, keys.c_str());
}

// Builds the parameters in two layers: the entries of the replay file, if one is given, then the
// single settings from the options. With neither, the list stays as the caller passed it and the
// call succeeds.
bool LoadDescriptor(const HostOptions& options, std::vector<DescriptorEntry>* entries,
                    std::string* error) {
    if (!options.replayPath.empty()) {
        std::string text;
        if (!ReadTextFile(options.replayPath, &text)) {
            *error = "cannot read descriptor file " + options.replayPath;
            return false;
        }
        if (!ParseDescriptorText(text, entries, error)) {
            *error = options.replayPath + ": " + *error;
            return false;
        }
    }
    // This must follow the parsing, so that the settings are applied on top of the file's entries,
    // in the order they were given.
    for (const DescriptorEntry& entry : options.sets) SetDescriptorEntry(entries, entry);
    return true;
}

// Used for the refusal message. Any mode other than the three listed is worded as 48-bit RGB, so a
// new mode needs its own case here.
const char* ModeName(int mode) {
    switch (mode) {
        case plugInModeGrayScale: return "Grayscale";
        case plugInModeRGBColor: return "RGB";
        case plugInModeGray16: return "16-bit Grayscale";
        default: return "48-bit RGB";
    }
}

// What the host may still allocate: the address space left to the process, and no
// more than the system can commit.
uint64_t HostMemoryBudget() {
    MEMORYSTATUSEX status;
    // Windows requires the structure's size to be filled in first; without it the call fails and
    // no limit would be applied.
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return kNoMemoryLimit;
    // The smaller figure is the one that binds: with 1.5 GB of address space left and 6 GB that
    // can be committed, the budget is 1.5 GB.
    return status.ullAvailVirtual < status.ullAvailPageFile ? status.ullAvailVirtual
                                                            : status.ullAvailPageFile;
}

std::string FullPath(const std::string& path) {
    char buffer[MAX_PATH * 2];
    // On success the call returns the length without the terminator; when the buffer is too small
    // it returns the size needed, which is not below sizeof buffer. Both that and 0 for failure
    // fall back to the path as given.
    const DWORD n = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
    return n > 0 && n < sizeof buffer ? std::string(buffer, n) : path;
}

// Case does not tell Windows file names apart.
bool NameTheSameFile(const std::string& a, const std::string& b) {
    // Both names are made absolute first, so a.png and .\A.PNG compare equal. Only names are
    // compared, so the output need not exist yet.
    return lstrcmpiA(FullPath(a).c_str(), FullPath(b).c_str()) == 0;
}

// Every file the run will write must be possible before the plug-in runs.
bool CheckDestinations(const HostOptions& options, std::string* error) {
    const std::string* destinations[] = {&options.outputPath, &options.recordPath,
                                         &options.reportPath};
    for (const std::string* path : destinations) {
        // An empty path means that this file was not asked for, so it is skipped rather than
        // refused.
        if (path->empty() || CanCreateFileAt(*path)) continue;
        *error = "cannot write " + *path;
        return false;
    }
    return true;
}

// The files are checked before anything is read: the output must not replace the
// input, and every destination must be writable.
bool CheckRunFiles(const HostOptions& options, std::string* error) {
    if (NameTheSameFile(options.inputPath, options.outputPath)) {
        *error = "the output must not be the input file " + options.inputPath;
        return false;
    }
    return CheckDestinations(options, error);
}

// What the run filters: the picture, the selection mask, the descriptor to replay.
struct RunInputs {
    HostImage image;
    HostImage mask;  // width 0 without --mask
    std::vector<DescriptorEntry> descriptor;
};

bool ReadMask(const HostOptions& options, const HostImage& image, HostImage* mask,
              std::string* error) {
    // The budget is asked for again here, after the image has been read, so the memory the image
    // already takes is not counted as free for the mask.
    if (!ReadGreyPng(options.maskPath, mask, error, HostMemoryBudget())) return false;
    if (mask->width == image.width && mask->height == image.height) return true;
    *error = "mask " + options.maskPath + " is " + std::to_string(mask->width) + "x" +
             std::to_string(mask->height) + ", the image is " + std::to_string(image.width) +
             "x" + std::to_string(image.height);
    return false;
}

bool RectFitsImage(const HostOptions& options, const HostImage& image, std::string* error) {
    // rect[2] is held against the rows and rect[3] against the columns, and equality passes: in an
    // image of 100 rows, rect[2] may be 100 but not 101. Without --rect there is nothing to check.
    if (!options.haveRect || (options.rect[2] <= image.height && options.rect[3] <= image.width))
        return true;
    *error = "bad --rect: it reaches outside the image (" + std::to_string(image.height) +
             " rows, " + std::to_string(image.width) + " columns)";
    return false;
}

// The image comes first because the mask and the rectangle are both measured against it. On false,
// inputs may be partly filled and error says why.
bool ReadRunInputs(const HostOptions& options, RunInputs* inputs, std::string* error) {
    if (!ReadPng(options.inputPath, &inputs->image, error, HostMemoryBudget())) return false;
    if (!options.maskPath.empty() && !ReadMask(options, inputs->image, &inputs->mask, error))
        return false;
    return RectFitsImage(options, inputs->image, error) &&
           LoadDescriptor(options, &inputs->descriptor, error);
}

// Loads the plug-in and makes sure it takes the image's mode.
bool LoadPluginForImage(const HostOptions& options, const HostImage& image,
                        LoadedPlugin* plugin, std::string* error) {
    if (!LoadPlugin(options.pluginPath, plugin, error)) return false;
    const int mode = ImagingModeOf(image);
    if (PiplSupportsMode(plugin->pipl, mode)) return true;
    *error = options.pluginPath + " does not support " + ModeName(mode) +
             " images (it announces: " + ModeListText(plugin->pipl) + ")";
    // The message is built before this call because it reads plugin->pipl. After a false return
    // the caller has no plug-in to unload.
    UnloadPlugin(plugin);
    return false;
}

void StartAlertWatcherIfAsked(const HostOptions& options) {
    // A negative confirmDialogMs means that no confirming was asked for, while 0 counts as a
    // request. With closeAlerts alone, the negative value is passed on to the watcher.
    if (options.closeAlerts || options.confirmDialogMs >= 0)
        StartAlertWatcher(options.confirmDialogMs);
}

// The watcher is started before the plug-in can open a window, and it is left running here for
// Finish to stop. The owner window lives just as long as the filter call. The filtered picture
// comes back in session, the status in the returned outcome.
RunOutcome RunPlugin(const LoadedPlugin& plugin, const HostOptions& options,
                     const RunInputs& inputs, HostSession* session) {
    StartAlertWatcherIfAsked(options);
    void* owner = CreateOwnerWindow(options.dialog);
    const RunOutcome outcome =
        RunFilter(plugin, options, inputs.image, inputs.mask, inputs.descriptor, owner, session);
    DestroyOwnerWindow(owner);
    return outcome;
}

std::string PluginFailure(const RunOutcome& outcome) {
    // The selector is named only if one was recorded, so the text reads either "failed in X: ..."
    // or "failed: ...".
    const std::string where = outcome.failedSelector.empty() ? "" : " in " + outcome.failedSelector;
    return "the plug-in failed" + where + ": " + ResultName(outcome.result) +
           "; no output written";
}

// Stages the filtered picture and, with --record, the descriptor the plug-in returned.
bool StageRunOutputs(const HostOptions& options, const RunOutcome& outcome,
                     const HostSession& session, RunFiles* files, std::string* error) {
    if (!StagePngFile(files, options.outputPath, session.result, error)) return false;
    if (options.recordPath.empty()) return true;
    // If the plug-in returned no descriptor, an empty text is staged, so the file asked for with
    // --record is still written.
    const std::string text = outcome.haveRecorded ? FormatDescriptorText(outcome.recorded) : "";
    return StageTextFile(files, options.recordPath, text, error);
}

int RunCommand(const HostOptions& options) {
    Finisher finisher;
    finisher.options = &options;
    std::string error;
    RunInputs inputs;
    LoadedPlugin plugin;
    // The order puts the cheap checks first, and the plug-in's code is not loaded until the paths,
    // image, mask, rectangle and descriptor have all been accepted.
    if (!CheckRunFiles(options, &error) || !ReadRunInputs(options, &inputs, &error) ||
        !LoadPluginForImage(options, inputs.image, &plugin, &error))
        return Finish(finisher, exitHostError, error);

    HostSession session;
    const RunOutcome outcome = RunPlugin(plugin, options, inputs, &session);
    // From here on the report can describe the run itself, also when the plug-in failed, so both
    // pointers are set before the result is tested.
    finisher.outcome = &outcome;
    finisher.session = &session;
    if (outcome.result != noErr) return Finish(finisher, exitPluginError, PluginFailure(outcome));
    if (!StageRunOutputs(options, outcome, session, &finisher.files, &error))
        return Finish(finisher, exitHostError, error);
    // The plug-in stays loaded until the process ends: its data slot may point into it.
    return Finish(finisher, exitOk, "");
}

// Needs no image, so the plug-in is loaded without the mode check. Nothing is staged here, but
// Finish still writes a report if one was asked for.
int InfoCommand(const HostOptions& options, bool about) {
    Finisher finisher;
    finisher.options = &options;
    LoadedPlugin plugin;
    std::string error;
    if (!LoadPlugin(options.pluginPath, &plugin, &error)) return Finish(finisher, exitHostError, error);
    if (!about) {
        PrintInfo(options.pluginPath, plugin.pipl);
        return Finish(finisher, exitOk, "");
    }
    StartAlertWatcherIfAsked(options);
    // The about box always gets true here, whereas a filter run passes its dialog option.
    void* owner = CreateOwnerWindow(true);
    const int16_t result = RunAbout(plugin, owner);
    DestroyOwnerWindow(owner);
    if (result != noErr)
        return Finish(finisher, exitPluginError, "About failed: " + ResultName(result));
    return Finish(finisher, exitOk, "");
}

}  // namespace

int main(int argc, char** argv) {
    HostOptions options;
    std::string error;
    // Bad arguments end the program before any command starts, so no report is written for them.
    if (!ParseHostOptions(argc, argv, &options, &error)) {
        fprintf(stderr, "filterhost: %s\n", error.c_str());
        return exitHostError;
    }
    // Allocations that can fail for a large image or a plug-in's large request report
    // it where they happen; whatever memory still runs out in the host's own work ends
    // here as an error rather than a crash.
    try {
        switch (options.action) {
            case actionHelp: PrintHostUsage(); return exitOk;
            case actionInfo: return InfoCommand(options, false);
            case actionAbout: return InfoCommand(options, true);
            default: return RunCommand(options);
        }
    } catch (const std::bad_alloc&) {
        // Both handlers fall through to exitHostError without calling Finish. length_error is
        // caught too because a standard container throws it, not bad_alloc, when asked for more
        // than its maximum size.
        fprintf(stderr, "filterhost: out of memory; no output written\n");
    } catch (const std::length_error&) {
        fprintf(stderr, "filterhost: out of memory; no output written\n");
    }
    return exitHostError;
}
