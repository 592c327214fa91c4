// Which picture format a file is in: an output's format follows its name's extension,
// an input's its first bytes (and its extension when they name none, so that the
// message speaks of the format the user meant).
#ifndef KESTRANE_FORMATS_PICTURE_FORMAT_H
#define KESTRANE_FORMATS_PICTURE_FORMAT_H

#include <stddef.h>
#include <stdint.h>
#include <string>

enum PictureFormat { formatUnknown, formatPng, formatTiff, formatJpeg };

// .png, .tif, .tiff, .jpg, .jpeg, without regard to case; formatUnknown otherwise.
PictureFormat FormatOfExtension(const std::string& path);

// The format whose signature the first size bytes of a file carry.
PictureFormat FormatOfSignature(const uint8_t* data, size_t size);

// "PNG", "TIFF", "JPEG".
const char* FormatName(PictureFormat format);

// The extension of path from its dot ("" when there is none), as written.
std::string ExtensionOf(const std::string& path);

// path with its extension replaced by extension (which starts with a dot).
std::string WithExtension(const std::string& path, const std::string& extension);

// An output whose name says no format filterhost writes: why, in a message that lists
// the extensions it knows.
bool CheckOutputFormat(const std::string& path, std::string* error);

#endif
