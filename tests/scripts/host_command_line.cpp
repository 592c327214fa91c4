// Reads a command line as filterhost.exe does and prints what it found, one item a
// line, or the parser's message; --help prints the host's usage. The script tests use
// it as the host run.sh calls, so that they check run.sh against the host's own parser
// and help text without Wine.
#include <stdio.h>

#include <string>

#include "host_options.h"

namespace {

void PrintSingleRun(const HostOptions& options) {
    printf("input %s\n", options.inputPath.c_str());
    printf("output %s\n", options.outputPath.c_str());
}

void PrintBatchRun(const HostOptions& options) {
    std::string inputs;
    for (const std::string& input : options.inputPaths) inputs += " " + input;
    printf("inputs%s\n", inputs.c_str());
    printf("out-dir %s\n", options.outDir.c_str());
}

void PrintRun(const HostOptions& options) {
    printf("plugin %s\n", options.pluginPath.c_str());
    if (options.outDir.empty())
        PrintSingleRun(options);
    else
        PrintBatchRun(options);
    printf("set %s\n", FormatDescriptorInline(options.sets).c_str());
    if (!options.replayPath.empty()) printf("replay %s\n", options.replayPath.c_str());
    if (options.haveRect)
        printf("rect %d,%d,%d,%d\n", options.rect[0], options.rect[1], options.rect[2],
               options.rect[3]);
}

}  // namespace

int main(int argc, char** argv) {
    HostOptions options;
    std::string error;
    if (!ParseHostOptions(argc, argv, &options, &error)) {
        printf("error %s\n", error.c_str());
        return 1;
    }
    if (options.action == actionHelp)
        PrintHostUsage();
    else if (options.action == actionRun)
        PrintRun(options);
    else
        printf("plugin %s\n", options.pluginPath.c_str());
    return 0;
}
