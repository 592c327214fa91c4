// What a TIFF must show before the reader spends memory on it or takes its samples:
// samples of a kind the host holds, picture data in the file enough for the picture it
// declares, tile buffers in proportion to the picture; and the pages it leaves out.
#ifndef KESTRANE_FORMATS_TIFF_LIMITS_H
#define KESTRANE_FORMATS_TIFF_LIMITS_H

#include <stdint.h>
#include <string>

#include <tiffio.h>

#include "picture_metadata.h"
#include "png_image.h"

// Unsigned integers only: signed and floating-point samples would be read as
// something they are not.
bool CheckSampleFormat(TIFF* tiff, const std::string& path, std::string* error);

// Whether the strips or tiles stored in the file can decode to pictureBytes at all,
// by the most the file's compression can give for each stored byte.
bool CheckStoredData(TIFF* tiff, const std::string& path, uint64_t pictureBytes,
                     std::string* error);

// Whether the buffer that receives a tile's rows inside the picture is in proportion to
// the picture and within what the memory budget leaves beside it.
bool CheckTileBuffer(uint32_t tileWidth, uint32_t tileHeight, uint64_t bufferBytes,
                     const HostImage* image, uint64_t memoryBudget, const std::string& path,
                     std::string* error);

// A file of several pages gives its first: one warning says so. Reads the directories
// after the current one (the current is lost).
void WarnOfOtherPages(TIFF* tiff, const std::string& path, PictureMetadata* metadata);

#endif
