// Checks of a PNG file that come before its decoding: the decoder allocates whatever
// the header declares and trusts the rest of the file, so the host looks first.
#ifndef KESTRANE_FORMATS_PNG_CHECK_H
#define KESTRANE_FORMATS_PNG_CHECK_H

#include <stddef.h>
#include <stdint.h>
#include <string>
#include <vector>

// The signature and the IHDR chunk: the smallest file that says what it holds.
constexpr size_t kPngHeaderBytes = 8 + 25;

// The longest row the filter record describes: its row strides are 32-bit integers.
// Sides are otherwise limited only by memory (an old host's 30,000 is the run's check).
constexpr int64_t kMaxRowBytes = INT32_MAX;
// The reader holds the whole file in memory and counts its bytes in 31 bits.
constexpr int64_t kPngReaderLimit = int64_t(1) << 31;
// The refusal of a file of size bytes at or past that limit.
std::string PngTooLongMessage(const std::string& path, uint64_t size);

struct PngHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    int bitDepth = 0;
    int colourType = 0;
    bool interlaced = false;
};

// The signature and the IHDR chunk at the start of a file of fileSize bytes, of which
// size (at least kPngHeaderBytes, or the whole file) are in data.
bool ReadPngHeader(const uint8_t* data, size_t size, size_t fileSize, PngHeader* header,
                   std::string* error);

// Channels of the decoded picture (a palette gives RGB, a transparency chunk one more).
int DecodedChannels(const PngHeader& header, bool transparencyChunk);

// Bytes the host may hold for an image of this header read from a file of fileSize
// bytes, counted with room to spare as if all were held at once: the file, the
// decoder's buffers (up to three pictures while it expands a palette or adds alpha),
// and during the run the document as read and the result.
uint64_t PngHostBytes(const PngHeader& header, uint64_t fileSize);

// Whether the host can take the image: rows of at most kMaxRowBytes and PngHostBytes
// within budget (the bytes the process can still allocate).
bool CheckPngSize(const PngHeader& header, uint64_t fileSize, uint64_t budget,
                  std::string* error);

// The chunks of the whole file after the header: each one complete, an IDAT before
// the IEND that ends the file, and the image data inflated to check its stream, its
// Adler-32 and its length. transparencyChunk tells whether a tRNS chunk is there.
bool CheckPngChunks(const uint8_t* data, size_t size, const PngHeader& header,
                    bool* transparencyChunk, std::string* error);

// Where one IDAT chunk's data lies in the file.
struct PngDataPart {
    size_t offset = 0;
    uint32_t length = 0;
};

// What CheckPngChunks checks before the image data's stream: every chunk complete and
// its CRC right, an IDAT before the IEND. The IDAT chunks' data in file order.
bool WalkPngChunks(const uint8_t* data, size_t size, std::vector<PngDataPart>* imageData,
                   bool* transparencyChunk, std::string* error);

// Bytes the image data inflates to: the filtered scan lines (a filter byte a row),
// Adam7's seven passes when interlaced.
uint64_t FilteredImageBytes(const PngHeader& header);

// Inflates the image data with zlib, checking its stream, its Adler-32 and that it
// holds exactly FilteredImageBytes. With picture (that many bytes) the scan lines go
// there; without, through a small scratch buffer, only to be checked.
bool InflatePngData(const uint8_t* data, const std::vector<PngDataPart>& imageData,
                    const PngHeader& header, uint8_t* picture, std::string* error);

#endif
