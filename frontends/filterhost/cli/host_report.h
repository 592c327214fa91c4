// The --report file: one "name=value" line per fact, for tests.
#ifndef FILTERHOST_HOST_REPORT_H
#define FILTERHOST_HOST_REPORT_H

#include <stddef.h>
#include <stdint.h>
#include <string>
#include <vector>

#include "alert_seen.h"
#include "host_session.h"
#include "run_sequence.h"

// outcome and session are null when the run ended before the plug-in ran; alerts are
// the dialogs the watcher saw.
std::string HostReportText(int exitCode, const std::string& message, const RunOutcome* outcome,
                           const HostSession* session, const std::vector<AlertSeen>& alerts);

// The host's own phases of a run around the plug-in's: reading and decoding the
// inputs, encoding and writing the output, in milliseconds; a negative time is a
// phase the run did not reach, and gives no line.
std::string HostPhaseLines(double readMs, double writeMs);

// What a batch's --report holds: its images, and the memory it allowed itself against
// what it took (the budget is the process's memory when the batch began plus what its
// pictures may hold at once).
struct BatchReport {
    int exitCode = 0;
    size_t images = 0;
    int written = 0;
    unsigned helpers = 0;
    uint64_t startMemory = 0;
    uint64_t picturesLimit = 0;
    uint64_t mostHeld = 0;
    int mostPictures = 0;
    uint64_t peakMemory = 0;
    double filterMs = 0;  // in the plug-in's runs, one after another
    double waitedMs = 0;  // waiting for the next picture to be read
};

std::string BatchReportText(const BatchReport& report);

#endif
