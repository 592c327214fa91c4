// Where a batch puts each input's output, by the rules of POSIX paths: folder/NAME.EXT.
#ifndef KESTRANE_BATCH_OUTPUTS_H
#define KESTRANE_BATCH_OUTPUTS_H

#include <stddef.h>

#include <string>
#include <vector>

#include "picture_format.h"

// NAME.EXT is the input's file name with the extension of the format its content shows
// (content; a name that already says that format keeps its own, in small letters; .png
// for a name of no picture format and content of none), or extension (".tif") when one
// is given: filterhost's rule.
std::string OutputPathInFolder(const std::string& folder, const std::string& input,
                               const std::string& extension = std::string(),
                               PictureFormat content = formatUnknown);

// The index of an earlier output of the same name as outputs[index] (names that differ
// in case are different files here), -1 when there is none.
int EarlierSameOutputName(const std::vector<std::string>& outputs, size_t index);

// The output folder, made when missing (its parent must exist); made tells whether this
// run made it.
bool MakeOutputFolder(const std::string& path, bool* made, std::string* error);

#endif
