// filterhost.exe: runs a Photoshop-compatible filter plug-in on a PNG image, or on
// many with the same parameters.
#include <stdio.h>

#include <windows.h>

#include <chrono>
#include <new>
#include <stdexcept>

#include "batch_command.h"
#include "host_options.h"
#include "host_report.h"
#include "host_windows.h"
#include "interrupt.h"
#include "pipl_reader.h"
#include "plugin_guard.h"
#include "plugin_loader.h"
#include "run_files.h"
#include "run_sequence.h"
#include "run_steps.h"

namespace {

struct Finisher {
    const HostOptions* options = nullptr;
    const RunOutcome* outcome = nullptr;
    const HostSession* session = nullptr;
    RunFiles files;  // what a successful run writes, staged until the end
    double readMs = -1;
    double writeMs = -1;
};

// After the words of an interrupt: where the plug-in stopped for it, when its abort
// poll is what stopped it.
std::string WhereItStopped(const Finisher& finisher) {
    if (!finisher.outcome || !finisher.session || !finisher.session->stoppedForInterrupt ||
        finisher.outcome->result != userCanceledErr)
        return "";
    return " (the plug-in stopped at its abort poll in " + finisher.outcome->failedSelector +
           ")";
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Ends the run: a failed one discards its staged files, and the report joins them.
// Every file is then moved into place, or none is.
int Finish(Finisher& finisher, int code, const std::string& message) {
    // The user's interrupt is a cancel, whatever the run reached: nothing is moved into
    // place, and the temporaries go.
    if (Interrupted()) {
        DiscardRunFiles(&finisher.files);
        fprintf(stderr, "filterhost: interrupted; no output written%s\n",
                WhereItStopped(finisher).c_str());
        StopAlertWatcher();
        InterruptHandled();
        return exitPluginError;
    }
    if (!message.empty()) fprintf(stderr, "filterhost: %s\n", message.c_str());
    StopAlertWatcher();
    if (code != exitOk) DiscardRunFiles(&finisher.files);
    const std::string& reportPath = finisher.options->reportPath;
    std::string error;
    if (!reportPath.empty() &&
        !StageTextFile(
            &finisher.files, reportPath,
            HostReportText(code, message, finisher.outcome, finisher.session, AlertsSeen()) +
                HostPhaseLines(finisher.readMs, finisher.writeMs),
            &error)) {
        fprintf(stderr, "filterhost: cannot write report %s\n", reportPath.c_str());
        DiscardRunFiles(&finisher.files);
        return code == exitOk ? exitHostError : code;
    }
    if (Interrupted() || !CommitRunFiles(&finisher.files, &error)) {
        if (Interrupted()) return Finish(finisher, exitPluginError, "");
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
    printf("enabled if:  %s\n",
           pipl.enableExpression.empty() ? "(none)" : pipl.enableExpression.c_str());
    printf("modes:       %s\n", ModeListText(pipl).c_str());
    printf("largest:     %s\n", MaxSizeText(pipl).c_str());
    printf("layers:      %s\n", LayerSupportText(pipl).c_str());
    if (pipl.haveTerminology)
        printf("terminology: class %s, event %s, resource %d, \"%s\"\n",
               pipl.terminologyClass.c_str(), pipl.terminologyEvent.c_str(), pipl.terminologyId,
               pipl.terminologyName.c_str());
    else
        printf("terminology: (none)\n");
    std::string keys;
    for (const std::string& key : pipl.keys)
        keys += (keys.empty() ? "" : " ") + ("'" + key + "'");
    printf("properties:  %d: %s\n", pipl.propertyCount, keys.c_str());
}

int RunCommand(const HostOptions& options) {
    Finisher finisher;
    finisher.options = &options;
    std::string error;
    RunInputs inputs;
    LoadedPlugin plugin;
    if (options.dialog && !CanShowWindows())
        return Finish(finisher, exitHostError, NoDisplayMessage("--dialog"));
    if (!CheckRunFiles(options, &error)) return Finish(finisher, exitHostError, error);
    const auto readStart = std::chrono::steady_clock::now();
    const bool read = ReadRunInputs(options, &inputs, &error);
    finisher.readMs = MsSince(readStart);
    // The plug-in imports user32 and gdi32, whose set-up under Wine (about 40 ms) makes
    // every page the read touches dearer when it runs beside it: they load with the
    // plug-in, after the read (measured: the read 33 ms faster, the run 13 ms).
    if (!read || !LoadPluginForImage(options, inputs.image, &plugin, &error))
        return Finish(finisher, exitHostError, error);
    if (Interrupted()) return Finish(finisher, exitPluginError, "");

    HostSession session;
    PluginKeep keep;
    if (!HandBackBridgeFile(options, &keep, &session, &error))
        return Finish(finisher, exitHostError, error);
    StartAlertWatcherIfAsked(options);
    const RunOutcome outcome = RunPlugin(plugin, options, inputs, &session, &keep);
    finisher.outcome = &outcome;
    finisher.session = &session;
    if (RunFailed(outcome)) return Finish(finisher, exitPluginError, PluginFailure(outcome));
    const auto writeStart = std::chrono::steady_clock::now();
    const bool staged = StageRunOutputs(options, inputs, outcome, session, &finisher.files,
                                        &error) &&
                        StageBridgeFile(options, keep, &session, &finisher.files, &error);
    finisher.writeMs = MsSince(writeStart);
    if (!staged) return Finish(finisher, exitHostError, error);
    // The plug-in stays loaded until the process ends: its data slot may point into it.
    return Finish(finisher, exitOk, "");
}

int InfoCommand(const HostOptions& options, bool about) {
    Finisher finisher;
    finisher.options = &options;
    LoadedPlugin plugin;
    std::string error;
    if (!LoadPlugin(options.pluginPath, &plugin, &error))
        return Finish(finisher, exitHostError, error);
    if (!about) {
        PrintInfo(options.pluginPath, plugin.pipl);
        return Finish(finisher, exitOk, "");
    }
    if (!CanShowWindows()) return Finish(finisher, exitHostError, NoDisplayMessage("--about"));
    StartAlertWatcherIfAsked(options);
    void* owner = CreateOwnerWindow(true);
    PluginFault fault;
    std::string crash;
    const int16_t result = RunAbout(plugin.entry, owner, &fault, &crash);
    DestroyOwnerWindow(owner);
    if (fault.happened) return Finish(finisher, exitPluginError, crash);
    if (result != noErr)
        return Finish(finisher, exitPluginError, "About failed: " + ResultName(result));
    return Finish(finisher, exitOk, "");
}

int RunAction(const HostOptions& options) {
    switch (options.action) {
    case actionHelp:
        PrintHostUsage();
        return exitOk;
    case actionVersion:
        PrintHostVersion();
        return exitOk;
    case actionInfo:
        return InfoCommand(options, false);
    case actionAbout:
        return InfoCommand(options, true);
    default:
        return options.outDir.empty() ? RunCommand(options) : BatchCommand(options);
    }
}

}  // namespace

int main(int argc, char** argv) {
    HostOptions options;
    std::string error;
    if (!ParseHostOptions(argc, argv, &options, &error)) {
        fprintf(stderr, "filterhost: %s\n", error.c_str());
        return exitHostError;
    }
    CatchInterrupts();
    // Allocations that can fail for a large image or a plug-in's large request report
    // it where they happen; whatever memory still runs out in the host's own work ends
    // here as an error rather than a crash.
    try {
        const int code = RunAction(options);
        // A plug-in that crashed does not get to run its module's clean-up at exit.
        if (PluginHasFaulted()) EndProcessAfterFault(code);
        return code;
    } catch (const std::bad_alloc&) {
        fprintf(stderr, "filterhost: out of memory; no output written\n");
    } catch (const std::length_error&) {
        fprintf(stderr, "filterhost: out of memory; no output written\n");
    }
    return exitHostError;
}
