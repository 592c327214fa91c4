// The command line of kestrane: filterhost's, without the plug-in. The options both
// share are read by filterhost's own parser, so that they mean the same and are refused
// with the same words; those that only make sense in a host of plug-ins are refused
// with a word on why.
#ifndef KESTRANE_CLI_OPTIONS_H
#define KESTRANE_CLI_OPTIONS_H

#include <string>

#include "host_options.h"

enum CliAction { cliRun, cliHelp, cliVersion };

struct CliOptions {
    CliAction action = cliRun;
    HostOptions run;  // inputs, outputs, parameters and selection, as filterhost keeps them
};

// Parses argv; on failure returns false and a one-line message in error (without the
// program's name in front).
bool ParseCliOptions(int argc, char** argv, CliOptions* options, std::string* error);

// A message of the code shared with filterhost in kestrane's words: where filterhost
// names itself, kestrane names itself.
std::string SpokenByKestrane(const std::string& message);

void PrintCliUsage();
void PrintCliVersion();

#endif
