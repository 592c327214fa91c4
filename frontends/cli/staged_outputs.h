// The files a run writes (the picture, the recorded parameters), each written into a
// temporary beside its destination and moved into place only when all are whole. A
// run that fails or is interrupted leaves every destination as it was.
#ifndef KESTRANE_STAGED_OUTPUTS_H
#define KESTRANE_STAGED_OUTPUTS_H

#include <string>
#include <vector>

#include "picture_metadata.h"
#include "png_image.h"

struct StagedOutput {
    std::string temporary;
    std::string destination;
};

struct StagedOutputs {
    std::vector<StagedOutput> staged;
    // A destination that exists when its file is moved into place stays, and the move
    // fails: a batch without --force keeps what it was told to keep even when the file
    // came while the picture was being filtered.
    bool keepExisting = false;
};

// The temporary of a destination: beside it, so that the move cannot cross file
// systems, named so that it is plainly no output and tells which process made it.
// TemporaryOwnerOf gives that process from such a name, or -1 for another name.
std::string TemporaryOf(const std::string& destination, long process);
long TemporaryOwnerOf(const std::string& destination, const std::string& name);

bool StageText(StagedOutputs* outputs, const std::string& path, const std::string& text,
               std::string* error);
// The picture in the format the destination's name says, with what it carries beside.
bool StagePicture(StagedOutputs* outputs, const std::string& path, const HostImage& picture,
                  const PictureMetadata& metadata, int jpegQuality, std::string* error);

// Moves every staged file onto its destination. After a failure the files not yet
// moved are removed.
bool CommitOutputs(StagedOutputs* outputs, std::string* error);

// Removes the staged files; no destination is touched.
void DiscardOutputs(StagedOutputs* outputs);

#endif
