// The portable steps: what the checks and the reading decide, and the words for a
// plug-in's failure. The steps that load a plug-in, open windows or stage files are in
// run_steps_win.cpp.
#include "run_steps.h"

#include <stdio.h>

#include "bridge_keep.h"
#include "document_modes.h"
#include "file_system.h"
#include "filter_record.h"
#include "memory_budget.h"
#include "path_checks.h"
#include "picture_format.h"
#include "picture_io.h"

namespace {

bool ReadMask(const HostOptions& options, const HostImage& image, HostImage* mask,
              std::string* error) {
    if (!CheckPictureToRead(options.maskPath, error)) return false;
    if (!ReadGreyPng(options.maskPath, mask, error, HostMemoryBudget())) return false;
    if (mask->width == image.width && mask->height == image.height) return true;
    *error = "mask " + options.maskPath + " is " + std::to_string(mask->width) + "x" +
             std::to_string(mask->height) + ", the image is " + std::to_string(image.width) +
             "x" + std::to_string(image.height);
    return false;
}

bool RectFitsImage(const HostOptions& options, const HostImage& image, std::string* error) {
    if (!options.haveRect || (options.rect[2] <= image.height && options.rect[3] <= image.width))
        return true;
    *error = "bad --rect: it reaches outside the image (" + std::to_string(image.height) +
             " rows, " + std::to_string(image.width) + " columns)";
    return false;
}

// An old host's record holds 16-bit coordinates: it takes no picture past them.
bool OldHostTakesImage(const HostOptions& options, const HostImage& image, std::string* error) {
    if (!options.oldHost || (image.width <= kOldHostMaxSide && image.height <= kOldHostMaxSide))
        return true;
    *error = options.inputPath +
             ": image too large for an old host: " + std::to_string(image.width) + "x" +
             std::to_string(image.height) + "; at most " + std::to_string(kOldHostMaxSide) +
             " pixels a side without big documents";
    return false;
}

}  // namespace

bool CheckDestinations(const HostOptions& options, std::string* error) {
    const std::string* destinations[] = {&options.outputPath, &options.recordPath,
                                         &options.reportPath, &options.bridgePath};
    for (const std::string* path : destinations)
        if (!path->empty() && !CheckFileToWrite(*path, error)) return false;
    return true;
}

bool CheckRunFiles(const HostOptions& options, std::string* error) {
    // Before anything is read or run: a name that says no format is refused at once.
    if (!CheckOutputFormat(options.outputPath, error)) return false;
    if (NameTheSameFile(options.inputPath, options.outputPath)) {
        *error = "the output must not be the input file " + options.inputPath;
        return false;
    }
    return CheckDestinations(options, error);
}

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
    for (const DescriptorEntry& entry : options.sets) SetDescriptorEntry(entries, entry);
    return true;
}

bool ReadRunImages(const HostOptions& options, RunInputs* inputs, std::string* error) {
    if (!CheckPictureToRead(options.inputPath, error)) return false;
    if (!ReadPicture(options.inputPath, HostMemoryBudget(), &inputs->image, &inputs->metadata,
                     error))
        return false;
    // What the reader left out of the picture, one line each, before the run.
    for (const std::string& warning : inputs->metadata.warnings)
        fprintf(stderr, "%s: warning: %s\n", options.programName, warning.c_str());
    if (!CheckPresentation(inputs->image, options.presentation, options.inputPath, error) ||
        !OutputCanHold(options.outputPath, inputs->image, inputs->metadata, error) ||
        !OldHostTakesImage(options, inputs->image, error))
        return false;
    if (!options.maskPath.empty() && !ReadMask(options, inputs->image, &inputs->mask, error))
        return false;
    return RectFitsImage(options, inputs->image, error);
}

bool ReadRunInputs(const HostOptions& options, RunInputs* inputs, std::string* error) {
    return ReadRunImages(options, inputs, error) &&
           LoadDescriptor(options, &inputs->descriptor, error);
}

bool PluginTakesImage(const HostOptions& options, const LoadedPlugin& plugin,
                      const HostImage& image, std::string* error) {
    const int mode = DocumentModeOf(image, options.presentation);
    if (!PiplSupportsMode(plugin.pipl, mode)) {
        *error = options.pluginPath + " does not support " + DocumentModeName(mode) +
                 " images (it announces: " + ModeListText(plugin.pipl) + ")";
        return false;
    }
    // As a host of big documents greys out a filter that does not announce the size.
    if (PiplTakesSize(plugin.pipl, image.width, image.height)) return true;
    *error = options.pluginPath + " does not take a picture of " + std::to_string(image.width) +
             "x" + std::to_string(image.height) + " (largest: " + MaxSizeText(plugin.pipl) + ")";
    return false;
}

bool RunFailed(const RunOutcome& outcome) {
    return outcome.result != noErr || outcome.wrotePastDepth;
}

// A cancel is the user's choice (the dialog's Cancel, a stop during the render), not
// a failure of the plug-in.
std::string PluginFailure(const RunOutcome& outcome) {
    if (outcome.result == noErr && outcome.wrotePastDepth)
        return "the plug-in wrote into the filter record after 'depth', where an old host's "
               "record has no fields; no output written";
    if (outcome.result == userCanceledErr) return "cancelled; no output written";
    const std::string where = outcome.failedSelector.empty() ? ""
                                                             : " in " + outcome.failedSelector;
    return "the plug-in failed" + where + ": " + ResultName(outcome.result) +
           "; no output written";
}

bool HandBackBridgeFile(const HostOptions& options, PluginKeep* keep, HostSession* session,
                        std::string* error) {
    const std::string& path = options.bridgePath;
    if (path.empty() || KindOfPath(path) != PathKind::file) return true;
    std::string text;
    BridgeKeep saved;
    if (!ReadTextFile(path, &text) || !ParseBridgeKeep(text, &saved, error)) {
        *error = "cannot take the kept slot and parameters from " + path +
                 (error->empty() ? "" : ": " + *error);
        return false;
    }
    if (!HandBackBridgeKeep(saved, keep)) {
        *error = "out of memory for the kept parameters of " + path;
        return false;
    }
    session->bridgeRepeat = true;
    session->bridgeSlotGiven = saved.slot;
    session->bridgeBytesGiven = saved.haveParameters ? int(saved.parameterBytes.size()) : -1;
    session->bridgeBlock = keep->parameters;
    return true;
}

std::string BridgeFileText(const HostOptions& options, const PluginKeep& keep,
                           HostSession* session) {
    const BridgeKeep kept = BridgeKeepOfRun(keep, options.bridgeMasterPointerBytes);
    session->bridgeBytesSaved = kept.haveParameters ? int(kept.parameterBytes.size()) : -1;
    return BridgeKeepText(kept);
}
