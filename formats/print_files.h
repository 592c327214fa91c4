// TIFF and JPEG files, read and written with libtiff and libjpeg-turbo, into and from
// the host's image layout (png_image.h) with what the picture carries beside
// (picture_metadata.h). CMYK pictures have four colour planes in the host's
// convention, full scale meaning no ink; each format's own is turned into it and back.
#ifndef KESTRANE_FORMATS_PRINT_FILES_H
#define KESTRANE_FORMATS_PRINT_FILES_H

#include <string>

#include "picture_metadata.h"
#include "png_image.h"

// 8 or 16 bits of unsigned integers; grey, RGB or CMYK, each with or without one alpha
// channel; any compression libtiff reads. 16-bit samples go to the plug-in range
// 0..32768. The first page of several (a warning says so). A file whose data cannot
// hold the picture it declares is refused before memory is spent on it.
bool ReadTiff(const std::string& path, uint64_t memoryBudget, HostImage* image,
              PictureMetadata* metadata, std::string* error);

// The same on at most threads threads (the strips decoded side by side); one reads
// libtiff's scan lines one after another.
bool ReadTiffOnThreads(const std::string& path, uint64_t memoryBudget, unsigned threads,
                       HostImage* image, PictureMetadata* metadata, std::string* error);

// Deflate-compressed with the horizontal predictor, in the image's layout and depth.
bool WriteTiff(const std::string& path, const HostImage& image, const PictureMetadata& metadata,
               std::string* error);

// The same with the strips deflated on at most threads threads; the file does not depend
// on how many. Zero leaves the strips to libtiff's own encoder, one after another, which
// writes the same file.
bool WriteTiffOnThreads(const std::string& path, const HostImage& image,
                        const PictureMetadata& metadata, unsigned threads, std::string* error);

// 8-bit grey, RGB or CMYK; a warning of the decoder (a truncated or damaged stream,
// which it would fill with grey) counts as an error. Metadata that cannot be trusted
// (ICC markers that make no whole profile, the density of an unknown JFIF version) is
// left out with a warning. A file too small for the picture it declares is refused
// before memory is spent on it. A scan with restart markers is decoded in bands on
// several threads.
bool ReadJpeg(const std::string& path, uint64_t memoryBudget, HostImage* image,
              PictureMetadata* metadata, std::string* error);

// Baseline JPEG at quality 1..100; 8-bit pictures without alpha only. A picture taller
// than a band (jpeg_bands.h) is encoded in bands on several threads, with a restart
// marker after every MCU row; its pixels decode as those of one plain encoder's file.
bool WriteJpeg(const std::string& path, const HostImage& image, const PictureMetadata& metadata,
               int quality, std::string* error);

// Whether a picture of this layout and depth fits JPEG.
bool JpegCanHold(const HostImage& image, std::string* why);

// Whether JPEG holds what the picture carries: a colour profile of at most 255 markers.
bool JpegCanHoldMetadata(const PictureMetadata& metadata, std::string* why);

// Whether the host can hold width x height pixels of pixelBytes: rows within the
// record's 31-bit strides, and the picture as read, decoded and filtered within budget.
bool CheckPictureSize(uint64_t width, uint64_t height, uint64_t pixelBytes, uint64_t budget,
                      const std::string& path, std::string* error);

#endif
