// kestrane's two forms: one picture into one output, and many into a folder. Each
// returns the exit code (run_steps.h) and tells the user on stderr how it went.
#ifndef KESTRANE_RUNS_H
#define KESTRANE_RUNS_H

#include <string>

#include "host_options.h"
#include "params/tone_params.h"
#include "run_steps.h"

int RunOnePicture(const HostOptions& options);
int RunBatch(const HostOptions& options);

// The steps both forms share once the files are checked. Each returns the exit code;
// on failure the reason is in message (empty for an interrupt, which the caller words).
// The picture and the mask, read and checked, and the filter takes the picture.
int ReadPictureToFilter(const HostOptions& options, RunInputs* inputs, std::string* message);
// The picture filtered with params, in place.
int HalftoneInputs(const HostOptions& options, const ToneParams& params, RunInputs* inputs,
                   std::string* message);

#endif
