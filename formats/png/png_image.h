// Images as the host keeps them: samples interleaved pixel by pixel (colour samples,
// then the alpha sample when there is one), 8-bit samples as bytes, 16-bit samples as
// native uint16 in the plug-in range 0..32768.
#ifndef KESTRANE_FORMATS_PNG_IMAGE_H
#define KESTRANE_FORMATS_PNG_IMAGE_H

#include <stddef.h>
#include <stdint.h>
#include <string>
#include <vector>

struct HostImage {
    int width = 0;
    int height = 0;
    int colourPlanes = 0;    // 1 grey, 3 RGB
    bool hasAlpha = false;   // one more plane behind the colour planes
    int bytesPerSample = 1;  // 1 or 2
    std::vector<uint8_t> pixels;

    int TotalPlanes() const { return colourPlanes + (hasAlpha ? 1 : 0); }
    int PixelBytes() const { return TotalPlanes() * bytesPerSample; }
    int RowBytes() const { return width * PixelBytes(); }
};

constexpr uint64_t kNoMemoryLimit = UINT64_MAX;

// Reads a PNG (8 or 16 bits; grey, grey+alpha, RGB or RGBA; palettes and low depths
// expanded). 16-bit samples are scaled from 0..65535 to 0..32768. An image the host
// could not hold within memoryBudget bytes is refused before anything is allocated
// for it. On failure returns false with a message in error.
bool ReadPng(const std::string& path, HostImage* image, std::string* error,
             uint64_t memoryBudget = kNoMemoryLimit);

// What ReadPng and ReadGreyPng do once the file's size bytes are in memory; path
// only names the file in the messages.
bool DecodePngBytes(const uint8_t* data, size_t size, const std::string& path, bool grey,
                    uint64_t memoryBudget, HostImage* image, std::string* error);

// Reads an 8-bit grey picture (any PNG is reduced to its first channel's grey value).
bool ReadGreyPng(const std::string& path, HostImage* image, std::string* error,
                 uint64_t memoryBudget = kNoMemoryLimit);

// Writes the image as PNG in its own layout and depth; 16-bit samples go back from
// 0..32768 to 0..65535. The rows are deflated in bands of about 512 KB of scan lines,
// on PngDeflateThreads threads.
bool WritePng(const std::string& path, const HostImage& image, std::string* error);

// The same with chunks (each complete with its length and checksum, as
// PngMetadataChunks makes them) right behind the header, in the one pass.
bool WritePngWithChunks(const std::string& path, const HostImage& image,
                        const std::vector<uint8_t>& chunks, std::string* error);

// The same with the bands shared by at most this many threads, the calling one among
// them: the file does not depend on how many.
bool WritePngOnThreads(const std::string& path, const HostImage& image, unsigned threads,
                       std::string* error);

// How many bands the writer cuts the image into, and how many threads share that many
// bands on a machine of this many cores: one for every two bands, up to the cores.
size_t PngBandCount(const HostImage& image);
unsigned PngDeflateThreads(size_t bands, unsigned cores);

// Sample access for both depths.
uint32_t GetSample(const HostImage& image, int row, int column, int plane);
void SetSample(HostImage* image, int row, int column, int plane, uint32_t value);

// 16-bit conversions between the file range and the plug-in range, rounding to nearest.
uint16_t FileToHost16(uint16_t v);
uint16_t HostToFile16(uint16_t v);

#endif
