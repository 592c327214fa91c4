// The command line of filterhost.exe.
#ifndef FILTERHOST_HOST_OPTIONS_H
#define FILTERHOST_HOST_OPTIONS_H

#include <stdint.h>
#include <string>
#include <vector>

#include "descriptor_text.h"

enum HostAction { actionRun, actionAbout, actionInfo, actionHelp, actionVersion };

struct HostOptions {
    HostAction action = actionRun;
    // The name the run's own lines begin with (kestrane shares these steps).
    const char* programName = "filterhost";
    std::string pluginPath;
    std::string inputPath;
    std::string outputPath;
    // The batch form: every input filtered into outDir under its own name.
    std::vector<std::string> inputPaths;
    std::string outDir;  // empty: the single-image form
    bool force = false;  // a batch may replace existing outputs
    std::string maskPath;
    std::string replayPath;
    std::string recordPath;
    std::string reportPath;
    bool dialog = false;
    bool quiet = false;
    std::vector<DescriptorEntry> sets;  // from --set, applied over --replay
    bool haveRect = false;
    int rect[4] = {0, 0, 0, 0};  // top, left, bottom, right
    int abortAfter = 0;          // 0: never stop
    // Testing aids.
    int playInfo = -1;   // -1: from --dialog
    int recordInfo = 0;  // as the host sets it before each run
    bool noAdvanceState = false;
    bool failAdvanceState = false;  // every advanceState call answers -108
    bool noDescriptors = false;
    int handleSuiteVersion = 1;  // 0: no suite
    int runs = 1;
    std::vector<int> runScales;  // per-run reduction factor, 1 = full resolution
    bool closeAlerts = false;
    int confirmDialogMs = -1;   // -1: dialogs wait for the user
    bool alphaInPlanes = true;  // planes 2 or 4 for images with alpha
    int presentation = 0;       // a Presentation (document_modes.h)
    int jpegQuality = 95;       // for JPEG outputs
    std::string outFormat;      // a batch's output extension; empty: each input's own
    bool oldHost = false;       // no fields after depth: no big documents
    bool zeroColumnStrides = false;
    std::string bridgePath;            // --like-gimp-bridge: the slot and parameters kept here
    int bridgeMasterPointerBytes = 0;  // 0: a handle not the host's goes through GlobalSize
};

// Parses argv; on failure returns false and a one-line message in error.
bool ParseHostOptions(int argc, char** argv, HostOptions* options, std::string* error);

// The reduction factor of run number index (0-based).
int RunScale(const HostOptions& options, int index);

void PrintHostUsage();

// "filterhost VERSION", the release this host belongs to.
void PrintHostVersion();

#endif
