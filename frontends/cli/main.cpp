// kestrane: the Kestrane halftone on pictures from the command line, the engine called
// directly, with filterhost's options, formats, messages and exit codes.
#include <stdio.h>

#include <new>
#include <stdexcept>

#include "cli_options.h"
#include "interrupt.h"
#include "kestrane_runs.h"

int main(int argc, char** argv) {
    CliOptions options;
    std::string error;
    if (!ParseCliOptions(argc, argv, &options, &error)) {
        fprintf(stderr, "kestrane: %s\n", error.c_str());
        return exitHostError;
    }
    if (options.action == cliHelp) {
        PrintCliUsage();
        return exitOk;
    }
    if (options.action == cliVersion) {
        PrintCliVersion();
        return exitOk;
    }
    CatchInterrupts();
    // Whatever memory runs out in the work ends here as an error rather than a crash;
    // the temporaries written so far are removed by the next run of their outputs.
    try {
        return options.run.outDir.empty() ? RunOnePicture(options.run) : RunBatch(options.run);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    fprintf(stderr, "kestrane: out of memory; no output written\n");
    return exitHostError;
}
