// A picture's size from the few bytes of its file that give it, without decoding it:
// what a batch needs to know before it decides whether a picture may be read yet.
#ifndef KESTRANE_FORMATS_PICTURE_SIZE_H
#define KESTRANE_FORMATS_PICTURE_SIZE_H

#include <stddef.h>
#include <stdint.h>
#include <string>

struct PictureSize {
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t pixelBytes = 0;  // as the host keeps a pixel once decoded
    uint64_t fileBytes = 0;
};

// The decoded picture's bytes.
uint64_t PictureBytes(const PictureSize& size);

// From a PNG, TIFF or JPEG file; false when the file does not tell (it is missing,
// short, damaged, or in no format of these), which the reader then reports.
bool PictureSizeOf(const std::string& path, PictureSize* size);

// The same from the bytes of a whole file in memory.
bool PictureSizeOfBytes(const uint8_t* data, size_t size, PictureSize* picture);

#endif
