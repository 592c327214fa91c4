// Report writing.
#include "host_report.h"

#include <stdio.h>

#include "descriptor_suite.h"
#include "process_memory.h"

static void Line(std::string* text, const char* name, const std::string& value) {
    *text += name;
    *text += "=";
    *text += value;
    *text += "\n";
}

static void Line(std::string* text, const char* name, long value) {
    Line(text, name, std::to_string(value));
}

std::string HostReportText(int exitCode, const std::string& message, const RunOutcome* outcome,
                           const HostSession* session, const std::vector<AlertSeen>& alerts) {
    std::string text;
    Line(&text, "exit_code", exitCode);
    Line(&text, "message", message);
    if (outcome) {
        Line(&text, "result", outcome->result);
        Line(&text, "failed_selector", outcome->failedSelector);
        Line(&text, "runs", outcome->runsDone);
        Line(&text, "record_info", outcome->recordInfo);
        Line(&text, "live_handles", outcome->liveHandles);
        Line(&text, "parameters_host_handle", outcome->parametersIsHostHandle ? 1 : 0);
        Line(&text, "coordinates", outcome->bigCoordinates ? 32 : 16);
        Line(&text, "descriptor",
             outcome->haveRecorded ? FormatDescriptorInline(outcome->recorded) : "none");
        // Milliseconds inside the plug-in's calls of each selector, summed over the runs.
        const char* timed[] = {nullptr,    "parameters_ms", "prepare_ms",
                               "start_ms", "continue_ms",   "finish_ms"};
        for (int s = 1; s <= 5; ++s) {
            char ms[32];
            snprintf(ms, sizeof ms, "%.3f", outcome->selectorMs[s]);
            Line(&text, timed[s], ms);
        }
    }
    Line(&text, "open_descriptor_tokens", OpenDescriptorTokens());
    if (session) {
        std::string selectors;
        for (int s : session->selectors)
            selectors += (selectors.empty() ? "" : ",") + std::to_string(s);
        Line(&text, "selectors", selectors);
        Line(&text, "progress_calls", session->progressCalls);
        Line(&text, "progress_last",
             std::to_string(session->lastProgressDone) + "/" +
                 std::to_string(session->lastProgressTotal));
        Line(&text, "abort_calls", session->abortCalls);
        Line(&text, "advance_state_calls", session->advanceStateCalls);
        Line(&text, "display_pixels_calls", session->displayPixelsCalls);
        Line(&text, "record_bytes",
             long(session->options && session->options->oldHost ? kOldFilterRecordSize
                                                                : sizeof(FilterRecord)));
        Line(&text, "bridge_repeat", session->bridgeRepeat ? 1 : 0);
        Line(&text, "bridge_slot_given", long(session->bridgeSlotGiven));
        Line(&text, "bridge_bytes_given", session->bridgeBytesGiven);
        Line(&text, "bridge_bytes_saved", session->bridgeBytesSaved);
    }
    Line(&text, "peak_memory_kb", long(PeakProcessMemory() / 1024));
    Line(&text, "alerts", long(alerts.size()));
    for (size_t i = 0; i < alerts.size(); ++i) {
        const std::string prefix = "alert" + std::to_string(i + 1);
        text += prefix + ".title=" + alerts[i].title + "\n";
        text += prefix + ".text=" + alerts[i].text + "\n";
        text += prefix + ".buttons=" + alerts[i].buttons + "\n";
        text += prefix + ".icon=" + (alerts[i].hasIcon ? "1" : "0") + "\n";
    }
    return text;
}

std::string HostPhaseLines(double readMs, double writeMs) {
    std::string text;
    const double ms[] = {readMs, writeMs};
    const char* names[] = {"read_ms", "write_ms"};
    for (int i = 0; i < 2; ++i) {
        if (ms[i] < 0) continue;
        char value[32];
        snprintf(value, sizeof value, "%.3f", ms[i]);
        Line(&text, names[i], value);
    }
    return text;
}

std::string BatchReportText(const BatchReport& report) {
    std::string text;
    const auto kb = [](uint64_t bytes) { return std::to_string(bytes / 1024); };
    Line(&text, "exit_code", report.exitCode);
    Line(&text, "images", long(report.images));
    Line(&text, "written", report.written);
    Line(&text, "helpers", long(report.helpers));
    Line(&text, "memory_budget_kb", kb(report.startMemory + report.picturesLimit));
    Line(&text, "pictures_limit_kb", kb(report.picturesLimit));
    Line(&text, "pictures_most_held_kb", kb(report.mostHeld));
    Line(&text, "pictures_most_at_once", report.mostPictures);
    Line(&text, "peak_memory_kb", kb(report.peakMemory));
    char ms[64];
    snprintf(ms, sizeof ms, "%.3f", report.filterMs);
    Line(&text, "filter_ms", ms);
    snprintf(ms, sizeof ms, "%.3f", report.waitedMs);
    Line(&text, "waited_for_reads_ms", ms);
    return text;
}
