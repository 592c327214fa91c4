#include "tiff_limits.h"

#include <algorithm>

namespace {

// The most bytes of samples one stored byte can decode to, with room to spare:
// PackBits repeats a byte at most 128 times for 2; LZW's codes (each one byte longer
// than the last) reach about 1400 and deflate 1032; JPEG's shortest codes for a
// block of 64 samples take a few bits. Other codecs (ZSTD, LZMA, WebP and the like)
// get a bound generous enough for any real picture.
uint64_t MostBytesPerStoredByte(uint16_t compression) {
    switch (compression) {
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_PACKBITS:
        return 64;
    case COMPRESSION_LZW:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return 2048;
    case COMPRESSION_JPEG:
        return 4096;
    default:
        return 65536;
    }
}

const uint64_t kTileAllowance = uint64_t(16) << 20;
const int kMostPagesCounted = 65536;

std::string Size(uint64_t width, uint64_t height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

bool CheckSampleFormat(TIFF* tiff, const std::string& path, std::string* error) {
    uint16_t format = SAMPLEFORMAT_UINT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    if (format == SAMPLEFORMAT_UINT || format == SAMPLEFORMAT_VOID) return true;
    const char* kind = format == SAMPLEFORMAT_INT      ? "signed integers"
                       : format == SAMPLEFORMAT_IEEEFP ? "floating-point numbers"
                                                       : "complex numbers";
    *error = path + ": a TIFF image of this kind is not supported (its samples are " + kind +
             "; unsigned 8- and 16-bit samples are read)";
    return false;
}

bool CheckStoredData(TIFF* tiff, const std::string& path, uint64_t pictureBytes,
                     std::string* error) {
    const uint64_t fileSize = uint64_t(TIFFGetSizeProc(tiff)(TIFFClientdata(tiff)));
    const bool tiled = TIFFIsTiled(tiff) != 0;
    const uint32_t parts = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    const uint64_t most = MostBytesPerStoredByte(compression);
    // More parts than the file has bytes come from libtiff cutting one plain strip into
    // many: together they hold the file at most. Otherwise each has its entry in the
    // file, and parts may share their data (a writer may store a repeated tile once).
    uint64_t stored = parts > fileSize ? fileSize : 0;
    if (parts <= fileSize)
        for (uint32_t i = 0; i < parts && stored * most < pictureBytes; ++i) {
            const uint64_t offset = TIFFGetStrileOffset(tiff, i);
            const uint64_t count = TIFFGetStrileByteCount(tiff, i);
            if (offset < fileSize) stored += std::min(count, fileSize - offset);
        }
    if (stored * most >= pictureBytes) return true;
    *error = path + " is a corrupt TIFF image (its " + (tiled ? "tiles" : "strips") + " hold " +
             std::to_string(stored) + " bytes of the file, too few for a picture of " +
             std::to_string(pictureBytes) + " bytes)";
    return false;
}

bool CheckTileBuffer(uint32_t tileWidth, uint32_t tileHeight, uint64_t bufferBytes,
                     const HostImage* image, uint64_t memoryBudget, const std::string& path,
                     std::string* error) {
    const uint64_t picture = uint64_t(image->RowBytes()) * uint64_t(image->height);
    // The picture as read, decoded and filtered is in the budget already.
    const uint64_t reserved = std::min(memoryBudget / 3, picture) * 3;
    const uint64_t left = memoryBudget - reserved;
    if (bufferBytes <= std::max(kTileAllowance, picture) && bufferBytes <= left) return true;
    *error = path + ": its tiles of " + Size(tileWidth, tileHeight) +
             " pixels need more memory than the host gives a " +
             Size(uint64_t(image->width), uint64_t(image->height)) + " picture";
    return false;
}

void WarnOfOtherPages(TIFF* tiff, const std::string& path, PictureMetadata* metadata) {
    int pages = 1;
    for (int read = 0; read < kMostPagesCounted && TIFFReadDirectory(tiff); ++read) {
        uint32_t type = 0;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_SUBFILETYPE, &type);
        // A reduced copy of a page (a preview) is no page of its own.
        if (!(type & FILETYPE_REDUCEDIMAGE)) ++pages;
    }
    if (pages > 1)
        metadata->warnings.push_back(path + " has " + std::to_string(pages) +
                                     " pages: the first is read, the others left out");
}
