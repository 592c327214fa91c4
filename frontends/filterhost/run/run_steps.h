// The steps of one filter run on one image, shared by the single-image command and
// the batch: check the files, read the inputs, make sure the plug-in takes the image,
// run it, stage what it produced. Loading, running under a window and staging are
// Windows' (run_steps_win.cpp); the rest is portable.
#ifndef FILTERHOST_RUN_STEPS_H
#define FILTERHOST_RUN_STEPS_H

#include <string>
#include <vector>

#include "descriptor_text.h"
#include "host_options.h"
#include "host_session.h"
#include "picture_metadata.h"
#include "plugin_loader.h"
#include "png_image.h"
#include "run_files.h"
#include "run_sequence.h"

enum ExitCode { exitOk = 0, exitHostError = 1, exitPluginError = 2 };

// What the run filters: the picture, the selection mask, the descriptor to replay.
struct RunInputs {
    HostImage image;
    HostImage mask;  // width 0 without --mask
    std::vector<DescriptorEntry> descriptor;
    PictureMetadata metadata;  // the picture's, for the output
};

// Every file the run will write (output, record, report) must be possible before the
// plug-in runs.
bool CheckDestinations(const HostOptions& options, std::string* error);

// The output must not replace the input, and every destination must be writable.
bool CheckRunFiles(const HostOptions& options, std::string* error);

// The --replay file with the --set values over it.
bool LoadDescriptor(const HostOptions& options, std::vector<DescriptorEntry>* entries,
                    std::string* error);

// The picture and the mask, checked against each other and against --rect.
bool ReadRunImages(const HostOptions& options, RunInputs* inputs, std::string* error);

// The images and the descriptor.
bool ReadRunInputs(const HostOptions& options, RunInputs* inputs, std::string* error);

// Whether the loaded plug-in announces the image's mode.
bool PluginTakesImage(const HostOptions& options, const LoadedPlugin& plugin,
                      const HostImage& image, std::string* error);

// Loads the plug-in and makes sure it takes the image's mode.
bool LoadPluginForImage(const HostOptions& options, const HostImage& image, LoadedPlugin* plugin,
                        std::string* error);

void StartAlertWatcherIfAsked(const HostOptions& options);

// One filter run under an owner window of its own.
RunOutcome RunPlugin(const LoadedPlugin& plugin, const HostOptions& options,
                     const RunInputs& inputs, HostSession* session, PluginKeep* keep);

// Whether the run is a failure: an error of the plug-in, or a write past the end of an
// old host's record.
bool RunFailed(const RunOutcome& outcome);

// The message of a run the plug-in ended with an error: "cancelled" for a cancel,
// otherwise the failed selector and the result code.
std::string PluginFailure(const RunOutcome& outcome);

// Stages the filtered picture and, with --record, the descriptor the plug-in returned.
bool StageRunOutputs(const HostOptions& options, const RunInputs& inputs,
                     const RunOutcome& outcome, const HostSession& session, RunFiles* files,
                     std::string* error);

// --like-gimp-bridge: a file kept by an earlier run hands its slot and parameters to
// this one (nothing when there is none yet). False, with a message, on a bad file.
bool HandBackBridgeFile(const HostOptions& options, PluginKeep* keep, HostSession* session,
                        std::string* error);

// The file's text after a run: what the bridge keeps of it.
std::string BridgeFileText(const HostOptions& options, const PluginKeep& keep,
                           HostSession* session);

// Stages the bridge's file, with --like-gimp-bridge, and releases the block it handed in.
bool StageBridgeFile(const HostOptions& options, const PluginKeep& keep, HostSession* session,
                     RunFiles* files, std::string* error);

#endif
