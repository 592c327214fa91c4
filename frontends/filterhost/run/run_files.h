// The files a run writes (the output picture, the recorded descriptor, the report):
// each is written into a temporary file beside its destination first, and only when
// all of them are written are they moved into place. A run that fails on the way
// leaves every destination as it was.
#ifndef FILTERHOST_RUN_FILES_H
#define FILTERHOST_RUN_FILES_H

#include <string>
#include <vector>

#include "picture_metadata.h"
#include "png_image.h"

struct StagedFile {
    std::string temporary;
    std::string destination;
};

struct RunFiles {
    std::vector<StagedFile> staged;
    // A destination that exists when its file is moved into place is kept, and the
    // move fails: it appeared after the run found the name free.
    bool keepExisting = false;
};

bool StageTextFile(RunFiles* files, const std::string& path, const std::string& text,
                   std::string* error);
// The picture in the format its name says, with what it carries beside.
bool StagePictureFile(RunFiles* files, const std::string& path, const HostImage& image,
                      const PictureMetadata& metadata, int jpegQuality, std::string* error);

// Moves every staged file onto its destination, replacing what is there (unless
// keepExisting). A destination another process holds open for a moment is tried again
// for a while. After a failure the files not yet moved are removed.
bool CommitRunFiles(RunFiles* files, std::string* error);

// Removes the staged files; no destination is touched.
void DiscardRunFiles(RunFiles* files);

// Removes this process's temporary for destination, when a failure left it unstaged.
void RemoveOwnTemporaries(const std::string& destination);

#endif
