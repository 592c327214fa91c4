// The portable parts of a batch: where each input's output goes, and the line that
// tells how each image went.
#ifndef FILTERHOST_BATCH_PLAN_H
#define FILTERHOST_BATCH_PLAN_H

#include <stddef.h>
#include <string>
#include <vector>

#include "picture_format.h"

// folder\NAME.EXT, NAME.EXT being the input's file name, its extension the one of the
// format its content shows (content; a name that already says that format keeps its
// own); with an extension given (".tif"), that one instead. The separator is the one
// the folder is written with.
std::string BatchOutputPath(const std::string& folder, const std::string& input,
                            const std::string& extension = std::string(),
                            PictureFormat content = formatUnknown);

// The extension a batch gives an output of this content: .tif, .jpg or .png.
const char* ExtensionOfFormat(PictureFormat format);

// The output's file name for an input's file name, as BatchOutputPath names it.
std::string BatchOutputName(const std::string& name, const std::string& extension,
                            PictureFormat content);

// The index of an earlier output of the same name as outputs[index], the names
// compared without regard to case as Windows compares them; -1 when there is none.
int EarlierSameOutput(const std::vector<std::string>& outputs, size_t index);

struct BatchImageResult {
    std::string input;
    int width = 0;  // 0 when the picture could not be read
    int height = 0;
    double seconds = 0;
    bool written = false;
    std::string detail;  // the output's path, or why there is none
};

// "filterhost: [2/3] IN: 640x480, 0.41 s, written OUT" or
// "filterhost: [2/3] IN: 0.01 s, failed: WHY".
std::string BatchImageLine(size_t index, size_t count, const BatchImageResult& result);

// "filterhost: 2 of 3 images written".
std::string BatchSummaryLine(int written, size_t count);
// The summary of a batch the user interrupted after done of count images.
std::string BatchInterruptedLine(size_t done, size_t count, int written);

#endif
