// The batch form: many images filtered with the same parameters in one process.
#ifndef FILTERHOST_BATCH_COMMAND_H
#define FILTERHOST_BATCH_COMMAND_H

#include "host_options.h"

// Filters every options.inputPaths entry into options.outDir. The exit code is 0 when
// every image was written, otherwise that of the worst failure.
int BatchCommand(const HostOptions& options);

#endif
