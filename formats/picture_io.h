// Pictures in every format filterhost handles: read by what the file holds, written
// in the format the output's name says, with their metadata.
#ifndef KESTRANE_FORMATS_PICTURE_IO_H
#define KESTRANE_FORMATS_PICTURE_IO_H

#include <string>

#include "picture_format.h"
#include "picture_metadata.h"
#include "png_image.h"

// The format ReadPicture reads path in: the one its first bytes name, else the one its
// name says, else PNG.
PictureFormat FormatOfFile(const std::string& path);

// The picture and its metadata; metadata->warnings lists what was left out of it.
bool ReadPicture(const std::string& path, uint64_t memoryBudget, HostImage* image,
                 PictureMetadata* metadata, std::string* error);

// Whether the output's format can hold the picture and what it carries (PNG no CMYK,
// JPEG 8 bits without alpha and a profile of at most 255 markers), asked before the
// plug-in runs.
bool OutputCanHold(const std::string& path, const HostImage& image,
                   const PictureMetadata& metadata, std::string* error);

// Writes into file in the format the name of destination says (a temporary file
// beside its destination has a name of its own).
bool WritePictureTo(const std::string& file, const std::string& destination,
                    const HostImage& image, const PictureMetadata& metadata, int jpegQuality,
                    std::string* error);

#endif
