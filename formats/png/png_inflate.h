// The image data of a PNG inflated once, straight into the buffer that becomes the
// picture, with the fastest inflater the build has (libdeflate; zlib without it).
#ifndef KESTRANE_FORMATS_PNG_INFLATE_H
#define KESTRANE_FORMATS_PNG_INFLATE_H

#include <stdint.h>

#include <string>
#include <vector>

#include "png_check.h"

// Fills picture with the FilteredImageBytes(header) bytes of scan lines. False when
// the data is not one whole zlib stream of exactly that many bytes with the right
// Adler-32; error then gives the same reason as InflatePngData.
bool InflatePngDataOnce(const uint8_t* data, const std::vector<PngDataPart>& imageData,
                        const PngHeader& header, uint8_t* picture, std::string* error);

#endif
