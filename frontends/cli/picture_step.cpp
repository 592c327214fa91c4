// Reading, checking and filtering one picture, with filterhost's steps and words.
#include "cli_options.h"
#include "interrupt.h"
#include "kestrane_runs.h"
#include "picture_halftone.h"

namespace {

bool StopAtInterrupt(void) { return Interrupted(); }

}  // namespace

int ReadPictureToFilter(const HostOptions& options, RunInputs* inputs, std::string* message) {
    if (!ReadRunImages(options, inputs, message)) {
        *message = SpokenByKestrane(*message);
        return exitHostError;
    }
    *message = PictureRefusal(inputs->image, options.inputPath);
    return message->empty() ? exitOk : exitHostError;
}

int HalftoneInputs(const HostOptions& options, const ToneParams& params, RunInputs* inputs,
                   std::string* message) {
    message->clear();
    if (Interrupted()) return exitPluginError;
    HalftoneRequest request;
    request.params = params;
    request.presentation = options.presentation;
    request.haveRect = options.haveRect;
    for (int i = 0; i < 4; ++i) request.rect[i] = options.rect[i];
    request.mask = &inputs->mask;
    request.stop = StopAtInterrupt;
    switch (HalftonePicture(&inputs->image, request)) {
    case halftoneStopped:
        return exitPluginError;
    case halftoneOutOfMemory:
        *message = "the filter ran out of memory (-108); no output written";
        return exitPluginError;
    default:
        return exitOk;
    }
}
