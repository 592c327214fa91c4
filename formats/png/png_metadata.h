// The chunks of a PNG that carry what filterhost takes from input to output: iCCP,
// pHYs and the texts (tEXt, zTXt, iTXt). The PNG reader and writer handle the
// samples; these chunks are read from the file on their own, and handed to the writer,
// which puts them right behind its header.
#ifndef KESTRANE_FORMATS_PNG_METADATA_H
#define KESTRANE_FORMATS_PNG_METADATA_H

#include <stddef.h>
#include <stdint.h>
#include <string>
#include <vector>

#include "picture_metadata.h"

// From the bytes of a whole PNG file (chunks checked by the reader already; a chunk
// that does not decode is left out); its warnings name the file as name. Texts beyond
// kMaxTextBytes in all are left out.
void ParsePngMetadata(const uint8_t* data, size_t size, PictureMetadata* metadata,
                      const std::string& name = "the picture");

bool ReadPngMetadata(const std::string& path, PictureMetadata* metadata);

// The chunks for metadata, each complete with its length and checksum.
std::vector<uint8_t> PngMetadataChunks(const PictureMetadata& metadata);

#endif
