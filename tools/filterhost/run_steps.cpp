#include "run_steps.h"

#include <windows.h>

#include "filter_record.h"
#include "host_windows.h"

namespace {

const char* ModeName(int mode) {
    switch (mode) {
    case plugInModeGrayScale:
        return "Grayscale";
    case plugInModeRGBColor:
        return "RGB";
    case plugInModeGray16:
        return "16-bit Grayscale";
    default:
        return "48-bit RGB";
    }
}

// What the host may still allocate: the address space left to the process, and no
// more than the system can commit.
uint64_t HostMemoryBudget() {
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return kNoMemoryLimit;
    return status.ullAvailVirtual < status.ullAvailPageFile ? status.ullAvailVirtual
                                                            : status.ullAvailPageFile;
}

std::string FullPath(const std::string& path) {
    char buffer[MAX_PATH * 2];
    const DWORD n = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
    return n > 0 && n < sizeof buffer ? std::string(buffer, n) : path;
}

// Every file the run will write must be possible before the plug-in runs.
bool CheckDestinations(const HostOptions& options, std::string* error) {
    const std::string* destinations[] = {&options.outputPath, &options.recordPath,
                                         &options.reportPath};
    for (const std::string* path : destinations) {
        if (path->empty() || CanCreateFileAt(*path)) continue;
        *error = "cannot write " + *path;
        return false;
    }
    return true;
}

bool ReadMask(const HostOptions& options, const HostImage& image, HostImage* mask,
              std::string* error) {
    if (!ReadGreyPng(options.maskPath, mask, error, HostMemoryBudget())) return false;
    if (mask->width == image.width && mask->height == image.height) return true;
    *error = "mask " + options.maskPath + " is " + std::to_string(mask->width) + "x" +
             std::to_string(mask->height) + ", the image is " + std::to_string(image.width) +
             "x" + std::to_string(image.height);
    return false;
}

// Edges may touch the border: with 100 rows, rect[2] = 100 passes and 101 is refused. The low
// edges are not looked at here.
bool RectFitsImage(const HostOptions& options, const HostImage& image, std::string* error) {
    if (!options.haveRect || (options.rect[2] <= image.height && options.rect[3] <= image.width))
        return true;
    *error = "bad --rect: it reaches outside the image (" + std::to_string(image.height) +
             " rows, " + std::to_string(image.width) + " columns)";
    return false;
}

}  // namespace

bool NameTheSameFile(const std::string& a, const std::string& b) {
    return lstrcmpiA(FullPath(a).c_str(), FullPath(b).c_str()) == 0;
}

bool CheckRunFiles(const HostOptions& options, std::string* error) {
    if (NameTheSameFile(options.inputPath, options.outputPath)) {
        *error = "the output must not be the input file " + options.inputPath;
        return false;
    }
    return CheckDestinations(options, error);
}

bool LoadDescriptor(const HostOptions& options, std::vector<DescriptorEntry>* entries,
                    std::string* error) {
    // Without a replay file the entries stay as the caller gave them, and the run uses the --set
    // values alone.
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
    // This has to come after the parsing, as the --set values go over what the replay file says.
    for (const DescriptorEntry& entry : options.sets) SetDescriptorEntry(entries, entry);
    return true;
}

bool ReadRunImages(const HostOptions& options, RunInputs* inputs, std::string* error) {
    if (!ReadPng(options.inputPath, &inputs->image, error, HostMemoryBudget())) return false;
    if (!options.maskPath.empty() && !ReadMask(options, inputs->image, &inputs->mask, error))
        return false;
    return RectFitsImage(options, inputs->image, error);
}

// A refused image ends this before the descriptor is read, so the image's error is the one
// reported.
bool ReadRunInputs(const HostOptions& options, RunInputs* inputs, std::string* error) {
    return ReadRunImages(options, inputs, error) &&
           LoadDescriptor(options, &inputs->descriptor, error);
}

bool PluginTakesImage(const HostOptions& options, const LoadedPlugin& plugin,
                      const HostImage& image, std::string* error) {
    const int mode = ImagingModeOf(image);
    if (PiplSupportsMode(plugin.pipl, mode)) return true;
    *error = options.pluginPath + " does not support " + ModeName(mode) +
             " images (it announces: " + ModeListText(plugin.pipl) + ")";
    return false;
}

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
    void* owner = CreateOwnerWindow(options.dialog);
    const RunOutcome outcome = RunFilter(plugin, options, inputs.image, inputs.mask,
                                         inputs.descriptor, owner, session, keep);
    DestroyOwnerWindow(owner);
    return outcome;
}

std::string PluginFailure(const RunOutcome& outcome) {
    const std::string where = outcome.failedSelector.empty() ? ""
                                                             : " in " + outcome.failedSelector;
    return "the plug-in failed" + where + ": " + ResultName(outcome.result) +
           "; no output written";
}

bool StageRunOutputs(const HostOptions& options, const RunOutcome& outcome,
                     const HostSession& session, RunFiles* files, std::string* error) {
    if (!StagePngFile(files, options.outputPath, session.result, error)) return false;
    if (options.recordPath.empty()) return true;
    const std::string text = outcome.haveRecorded ? FormatDescriptorText(outcome.recorded) : "";
    return StageTextFile(files, options.recordPath, text, error);
}
