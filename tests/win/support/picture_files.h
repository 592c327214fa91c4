// Files of the Windows tests that run a host: pictures written and read back with the
// host's own PNG code, and whether a file is there.
#ifndef KESTRANE_TESTS_PICTURE_FILES_H
#define KESTRANE_TESTS_PICTURE_FILES_H

#include <string>
#include <vector>

#include "png_image.h"

// Both fail the running test, with the PNG code's message, when the file cannot be
// written or read.
void WritePictureFile(const std::string& path, const HostImage& image);
HostImage ReadPictureFile(const std::string& path);

bool FileExists(const std::string& path);

// The names in a folder but "." and "..", sorted: whether it holds exactly the outputs
// asked for (and no temporary left behind).
std::vector<std::string> FolderNames(const std::string& folder);

#endif
