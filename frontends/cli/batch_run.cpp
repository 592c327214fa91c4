// Many pictures filtered with the same parameters into a folder, as filterhost's batch
// does: each picture is a run of its own with one line on stderr, a failed one leaves
// its destination alone and the batch goes on, a summary ends it. The parameters are
// those of --set and --replay for every picture: filterhost's later pictures replay
// what the plug-in recorded for the first, which holds the same five values.
#include <stdio.h>
#include <unistd.h>

#include <chrono>

#include "batch_outputs.h"
#include "batch_plan.h"
#include "cli_options.h"
#include "file_system.h"
#include "interrupt.h"
#include "kestrane_runs.h"
#include "picture_halftone.h"
#include "picture_io.h"
#include "staged_outputs.h"

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Before anything is read: the destination must be free (or --force given), and not the
// name of an earlier picture's output.
bool CheckDestination(const HostOptions& options, const std::vector<std::string>& outputs,
                      size_t index, std::string* error) {
    const std::string& output = outputs[index];
    const int earlier = EarlierSameOutputName(outputs, index);
    if (earlier >= 0) {
        *error = output + " is already the output of " + options.inputPaths[size_t(earlier)];
        return false;
    }
    if (!options.force && KindOfPath(output) != PathKind::missing) {
        *error = output + " exists (--force replaces it)";
        return false;
    }
    return true;
}

int FilterPicture(const HostOptions& options, const std::vector<std::string>& outputs,
                  const ToneParams& params, size_t index, BatchImageResult* result) {
    HostOptions picture = options;
    picture.inputPath = options.inputPaths[index];
    picture.outputPath = outputs[index];
    RunInputs inputs;
    std::string message;
    int code = exitHostError;
    if (CheckDestination(options, outputs, index, &message) &&
        CheckRunFiles(picture, &message)) {
        code = ReadPictureToFilter(picture, &inputs, &message);
    } else {
        message = SpokenByKestrane(message);
    }
    result->width = inputs.image.width;
    result->height = inputs.image.height;
    if (code == exitOk) code = HalftoneInputs(picture, params, &inputs, &message);
    if (code != exitOk) {
        result->detail = Interrupted() ? "interrupted; not written" : message;
        return code;
    }
    StagedOutputs staged;
    staged.keepExisting = !options.force;
    if (!StagePicture(&staged, picture.outputPath, inputs.image, inputs.metadata,
                      options.jpegQuality, &message) ||
        Interrupted() || !CommitOutputs(&staged, &message)) {
        DiscardOutputs(&staged);
        result->detail = Interrupted() ? "interrupted; not written" : SpokenByKestrane(message);
        return Interrupted() ? exitPluginError : exitHostError;
    }
    result->written = true;
    result->detail = picture.outputPath;
    return exitOk;
}

int Worse(int a, int b) { return a > b ? a : b; }

void PrintLine(const std::string& line) {
    fprintf(stderr, "%s\n", SpokenByKestrane(line).c_str());
    fflush(stderr);
}

}  // namespace

int RunBatch(const HostOptions& options) {
    std::vector<DescriptorEntry> descriptor;
    std::string error;
    bool madeFolder = false;
    if (!LoadDescriptor(options, &descriptor, &error) ||
        !MakeOutputFolder(options.outDir, &madeFolder, &error)) {
        fprintf(stderr, "kestrane: %s\n", SpokenByKestrane(error).c_str());
        return exitHostError;
    }
    std::vector<std::string> outputs;
    for (const std::string& input : options.inputPaths)
        outputs.push_back(
            OutputPathInFolder(options.outDir, input, options.outFormat, FormatOfFile(input)));
    const ToneParams params = ParamsOfDescriptor(descriptor);

    int code = exitOk;
    int written = 0;
    const size_t count = options.inputPaths.size();
    size_t done = 0;
    for (size_t i = 0; i < count && !Interrupted(); ++i) {
        BatchImageResult result;
        result.input = options.inputPaths[i];
        const auto start = std::chrono::steady_clock::now();
        const int pictureCode = FilterPicture(options, outputs, params, i, &result);
        result.seconds = SecondsSince(start);
        PrintLine(BatchImageLine(i, count, result));
        code = Worse(code, pictureCode);
        if (pictureCode == exitOk) ++written;
        // The picture the interrupt stopped is not one the batch got through.
        if (pictureCode == exitOk || !Interrupted()) ++done;
    }
    // A folder this run made and left empty goes again.
    if (madeFolder && written == 0) rmdir(options.outDir.c_str());
    if (Interrupted()) {
        PrintLine(BatchInterruptedLine(done, count, written));
        InterruptHandled();
        return exitPluginError;
    }
    PrintLine(BatchSummaryLine(written, count));
    return code;
}
