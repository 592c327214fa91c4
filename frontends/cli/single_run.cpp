// One picture into one output, with the parameters the filter used when --record asks.
// The run ends as filterhost's does: an interrupt is a cancel whatever the run reached,
// and the files are moved into place all or none.
#include <stdio.h>

#include "cli_options.h"
#include "interrupt.h"
#include "kestrane_runs.h"
#include "picture_halftone.h"
#include "staged_outputs.h"

namespace {

int Finish(StagedOutputs* outputs, int code, const std::string& message) {
    if (Interrupted()) {
        DiscardOutputs(outputs);
        fprintf(stderr, "kestrane: interrupted; no output written\n");
        InterruptHandled();
        return exitPluginError;
    }
    if (!message.empty()) fprintf(stderr, "kestrane: %s\n", message.c_str());
    if (code != exitOk) {
        DiscardOutputs(outputs);
        return code;
    }
    std::string error;
    if (!CommitOutputs(outputs, &error)) {
        if (Interrupted()) return Finish(outputs, exitPluginError, "");
        fprintf(stderr, "kestrane: %s\n", error.c_str());
        return exitHostError;
    }
    return exitOk;
}

bool StageRun(const HostOptions& options, const RunInputs& inputs, const ToneParams& params,
              StagedOutputs* outputs, std::string* error) {
    if (!StagePicture(outputs, options.outputPath, inputs.image, inputs.metadata,
                      options.jpegQuality, error))
        return false;
    if (options.recordPath.empty()) return true;
    return StageText(outputs, options.recordPath,
                     FormatDescriptorText(RecordedDescriptor(params)), error);
}

}  // namespace

int RunOnePicture(const HostOptions& options) {
    StagedOutputs outputs;
    std::string message;
    if (!CheckRunFiles(options, &message))
        return Finish(&outputs, exitHostError, SpokenByKestrane(message));
    RunInputs inputs;
    int code = ReadPictureToFilter(options, &inputs, &message);
    if (code != exitOk) return Finish(&outputs, code, message);
    if (!LoadDescriptor(options, &inputs.descriptor, &message))
        return Finish(&outputs, exitHostError, SpokenByKestrane(message));
    const ToneParams params = ParamsOfDescriptor(inputs.descriptor);
    code = HalftoneInputs(options, params, &inputs, &message);
    if (code != exitOk) return Finish(&outputs, code, message);
    if (!StageRun(options, inputs, params, &outputs, &message))
        return Finish(&outputs, exitHostError, SpokenByKestrane(message));
    return Finish(&outputs, exitOk, "");
}
