// JPEG in bands of MCU rows on several threads. After a restart marker the entropy-coded
// data starts afresh (the DC predictions reset, the bit buffer is byte-aligned), so the
// scan of a sequential JPEG that has them splits into streams that decode on their own;
// and a picture encoded in bands, each with a restart marker after every MCU row, joins
// into one scan by putting the next marker between them.
#ifndef KESTRANE_FORMATS_JPEG_BANDS_H
#define KESTRANE_FORMATS_JPEG_BANDS_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include <jpeglib.h>

#include "png_image.h"

// Rows of pixels in a band: eight MCU rows (eight restart intervals, so that every band
// begins with restart number 0).
int JpegBandRows(int maxVerticalSampling);

// How many threads share this many bands on a machine of this many cores.
unsigned JpegBandThreads(size_t bands, unsigned cores);

// Whether the picture is encoded in bands: more than one band of the sampling that
// jpeg_set_defaults chose in info. A picture of one band is written as a plain
// sequential JPEG without restart markers.
bool JpegEncodesInBands(const jpeg_compress_struct& info);

// Writes the JPEG whose file header (SOI, JFIF or Adobe, the metadata markers) the
// encoder info has written into its memory destination prefix: the bands are encoded on
// at most threads threads with info's settings and quality and joined behind it into
// file. info is left aborted. False with libjpeg's message in error.
bool WriteJpegBands(jpeg_compress_struct* info, const uint8_t* prefix, size_t prefixBytes,
                    const HostImage& image, int quality, unsigned threads, FILE* file,
                    std::string* error);

enum JpegBandsResult {
    jpegBandsNotApplicable,  // one scan without restarts, progressive, or a single band
    jpegBandsDecoded,
    jpegBandsFailed,  // some band would not decode cleanly: decode it as a whole instead
};

// Decodes the scan of the file's bytes in bands on at most threads threads, into image
// (already sized) with the colour space that header (the main decoder, its header read)
// asks for; the pixels are those of one decoder over the whole scan.
JpegBandsResult DecodeJpegBands(const jpeg_decompress_struct& header, const uint8_t* file,
                                size_t size, unsigned threads, HostImage* image);

// How many threads decode a picture of this many pixels: one for every half million,
// at most the cores.
unsigned JpegDecodeThreads(uint64_t pixels, unsigned cores);

// DecodeJpegBands over the file at path, whose header the decoder header has read,
// on threads for its size: true when the image holds the picture; false when it must
// be decoded as a whole (no restart markers, or a band that would not decode cleanly).
bool DecodeJpegFileInBands(const std::string& path, const jpeg_decompress_struct& header,
                           HostImage* image);

#endif
