// The PNG file's structure walked chunk by chunk; nothing here decodes pixels.
#include "png_check.h"

#include <string.h>

#include <vector>

#include <zlib.h>

namespace {

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Length, type and CRC around every chunk's data.
constexpr size_t kChunkFrame = 12;

uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// A chunk type as text; a damaged one may hold any byte.
std::string TypeText(const uint8_t* type) {
    std::string text(reinterpret_cast<const char*>(type), 4);
    for (char& c : text)
        if (c < 0x20 || c > 0x7E) c = '?';
    return text;
}

bool Fail(std::string* error, const std::string& reason) {
    *error = reason;
    return false;
}

bool ValidDepth(int colourType, int depth) {
    switch (colourType) {
    case 0:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

const char* LayoutName(int channels) {
    static const char* kNames[] = {"grey", "grey+alpha", "RGB", "RGBA"};
    return channels >= 1 && channels <= 4 ? kNames[channels - 1] : "?";
}

// What a picture needs is rounded up and what is available down, so that a refusal
// never reads as if the two were equal.
std::string MegabytesText(uint64_t bytes) {
    return std::to_string((bytes + (uint64_t(1) << 20) - 1) >> 20) + " MB";
}

std::string MegabytesDownText(uint64_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

}  // namespace

std::string PngTooLongMessage(const std::string& path, uint64_t size) {
    return path + " is " + MegabytesDownText(size) +
           "; the PNG reader takes files of less than 2 GiB (2048 MB)";
}

namespace {

struct Chunk {
    size_t offset = 0;  // of its length field
    uint32_t length = 0;
    const uint8_t* type = nullptr;
};

bool IsType(const Chunk& chunk, const char* type) { return memcmp(chunk.type, type, 4) == 0; }

// The CRC stored after a chunk's data covers its type and its data.
bool CrcMatches(const Chunk& chunk) {
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), chunk.type, uInt(4 + chunk.length));
    return uint32_t(crc) == BigEndian32(chunk.type + 4 + chunk.length);
}

// Bytes of the filtered scan lines of a width x height image (a filter byte a row).
uint64_t ScanLineBytes(uint64_t width, uint64_t height, const PngHeader& header) {
    if (width == 0 || height == 0) return 0;
    static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    const uint64_t bits = width * uint64_t(kChannels[header.colourType]) *
                          uint64_t(header.bitDepth);
    return height * (1 + (bits + 7) / 8);
}

// The header chunk sits right after the signature.
bool CrcMatchesHeader(const uint8_t* data) {
    Chunk header;
    header.offset = 8;
    header.length = 13;
    header.type = data + 12;
    return CrcMatches(header);
}

// The chunk that starts at offset, complete within the file's size bytes.
bool ReadChunk(const uint8_t* data, size_t size, size_t offset, Chunk* chunk,
               std::string* error) {
    if (size - offset < kChunkFrame)
        return Fail(error, "truncated: the file ends at byte " + std::to_string(size) +
                               ", inside the chunk that starts at byte " +
                               std::to_string(offset));
    chunk->offset = offset;
    chunk->length = BigEndian32(data + offset);
    chunk->type = data + offset + 4;
    if (chunk->length > size - offset - kChunkFrame)
        return Fail(error, "truncated: the file ends at byte " + std::to_string(size) +
                               ", inside chunk " + TypeText(chunk->type) + " (" +
                               std::to_string(chunk->length) + " bytes from byte " +
                               std::to_string(offset + 8) + ")");
    return true;
}

}  // namespace

bool ReadPngHeader(const uint8_t* data, size_t size, size_t fileSize, PngHeader* header,
                   std::string* error) {
    if (size < 8 || memcmp(data, kSignature, 8) != 0) return Fail(error, "not a PNG image");
    if (size < kPngHeaderBytes)
        return Fail(error, "truncated: the file ends at byte " + std::to_string(fileSize) +
                               ", inside its header");
    if (BigEndian32(data + 8) != 13 || memcmp(data + 12, "IHDR", 4) != 0)
        return Fail(error, "the file does not start with a header chunk");
    const uint8_t* fields = data + 16;
    header->width = BigEndian32(fields);
    header->height = BigEndian32(fields + 4);
    header->bitDepth = fields[8];
    header->colourType = fields[9];
    header->interlaced = fields[12] == 1;
    if (header->width == 0 || header->height == 0)
        return Fail(error, "the header declares " + std::to_string(header->width) + "x" +
                               std::to_string(header->height) + " pixels");
    if (!ValidDepth(header->colourType, header->bitDepth) || fields[10] != 0 ||
        fields[11] != 0 || fields[12] > 1)
        return Fail(error, "the header declares colour type " +
                               std::to_string(header->colourType) + " with " +
                               std::to_string(header->bitDepth) +
                               " bits, which is no PNG layout");
    return true;
}

int DecodedChannels(const PngHeader& header, bool transparencyChunk) {
    int channels = 0;
    switch (header.colourType) {
    case 0:
        channels = 1;
        break;
    case 2:
    case 3:
        channels = 3;
        break;
    case 4:
        channels = 2;
        break;
    default:
        channels = 4;
        break;
    }
    const bool gainsAlpha = header.colourType == 0 || header.colourType == 2 ||
                            header.colourType == 3;
    return channels + (transparencyChunk && gainsAlpha ? 1 : 0);
}

uint64_t PngHostBytes(const PngHeader& header, uint64_t fileSize) {
    const uint64_t samples = uint64_t(header.width) * header.height *
                             uint64_t(DecodedChannels(header, false));
    const uint64_t picture = samples * (header.bitDepth == 16 ? 2 : 1);
    return fileSize + 5 * picture;
}

bool CheckPngSize(const PngHeader& header, uint64_t fileSize, uint64_t budget,
                  std::string* error) {
    const std::string what = std::to_string(header.width) + "x" + std::to_string(header.height) +
                             " " + LayoutName(DecodedChannels(header, false)) + ", " +
                             std::to_string(header.bitDepth == 16 ? 16 : 8) + " bits";
    // The record gives row strides in 31 bits, and the host counts sides in them.
    const uint64_t rowBytes = uint64_t(header.width) * uint64_t(DecodedChannels(header, true)) *
                              (header.bitDepth == 16 ? 2 : 1);
    if (rowBytes > uint64_t(kMaxRowBytes) || header.height > uint32_t(INT32_MAX))
        return Fail(error, "image too large: " + what + "; a row holds at most " +
                               MegabytesDownText(uint64_t(kMaxRowBytes)) +
                               " in a filter record");
    const uint64_t need = PngHostBytes(header, fileSize);
    if (need > budget)
        return Fail(error, "image too large: " + what + " needs about " + MegabytesText(need) +
                               ", " + MegabytesDownText(budget) + " available");
    return true;
}

bool WalkPngChunks(const uint8_t* data, size_t size, std::vector<PngDataPart>* imageData,
                   bool* transparencyChunk, std::string* error) {
    *transparencyChunk = false;
    imageData->clear();
    if (!CrcMatchesHeader(data)) return Fail(error, "wrong checksum in chunk IHDR");
    size_t offset = kPngHeaderBytes;
    while (offset < size) {
        Chunk chunk;
        if (!ReadChunk(data, size, offset, &chunk, error)) return false;
        if (!CrcMatches(chunk))
            return Fail(error, "wrong checksum in chunk " + TypeText(chunk.type) + " at byte " +
                                   std::to_string(offset));
        offset += kChunkFrame + chunk.length;
        if (IsType(chunk, "IDAT"))
            imageData->push_back(PngDataPart{chunk.offset + 8, chunk.length});
        if (IsType(chunk, "tRNS") && imageData->empty()) *transparencyChunk = true;
        if (IsType(chunk, "IEND")) {
            if (imageData->empty()) return Fail(error, "no image data before the end chunk");
            return true;
        }
    }
    return Fail(error,
                "truncated: the file ends at byte " + std::to_string(size) +
                    (imageData->empty() ? ", before any image data" : ", before its end chunk"));
}

bool CheckPngChunks(const uint8_t* data, size_t size, const PngHeader& header,
                    bool* transparencyChunk, std::string* error) {
    std::vector<PngDataPart> imageData;
    return WalkPngChunks(data, size, &imageData, transparencyChunk, error) &&
           InflatePngData(data, imageData, header, nullptr, error);
}

uint64_t FilteredImageBytes(const PngHeader& header) {
    if (!header.interlaced) return ScanLineBytes(header.width, header.height, header);
    static const int kStart[7][2] = {{0, 0}, {0, 4}, {4, 0}, {0, 2}, {2, 0}, {0, 1}, {1, 0}};
    static const int kStep[7][2] = {{8, 8}, {8, 8}, {8, 4}, {4, 4}, {4, 2}, {2, 2}, {2, 1}};
    uint64_t total = 0;
    for (int pass = 0; pass < 7; ++pass) {
        const uint64_t rows = (uint64_t(header.height) + kStep[pass][0] - 1 - kStart[pass][0]) /
                              kStep[pass][0];
        const uint64_t columns = (uint64_t(header.width) + kStep[pass][1] - 1 -
                                  kStart[pass][1]) /
                                 kStep[pass][1];
        total += ScanLineBytes(columns, rows, header);
    }
    return total;
}

namespace {

// Where the next inflated bytes go: into the picture while it has room, then (and
// without a picture) into the scratch buffer, where they are only counted.
void PointOutput(z_stream* stream, uint8_t* picture, uint64_t expected, uint64_t produced,
                 std::vector<uint8_t>* scratch) {
    if (picture && produced < expected) {
        const uint64_t room = expected - produced;
        stream->next_out = picture + produced;
        stream->avail_out = room > 0x40000000u ? 0x40000000u : uInt(room);
    } else {
        if (scratch->empty()) scratch->resize(64 * 1024);
        stream->next_out = scratch->data();
        stream->avail_out = uInt(scratch->size());
    }
}

}  // namespace

// zlib checks the stream and its Adler-32 checksum, the count checks that it holds the
// whole image.
bool InflatePngData(const uint8_t* data, const std::vector<PngDataPart>& imageData,
                    const PngHeader& header, uint8_t* picture, std::string* error) {
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    if (inflateInit(&stream) != Z_OK)
        return Fail(error, "out of memory checking the image data");
    std::vector<uint8_t> scratch;
    const uint64_t expected = FilteredImageBytes(header);
    uint64_t produced = 0;
    int status = Z_OK;
    // More than the image needs is damage already; inflating it all would only take time.
    for (size_t i = 0; i < imageData.size() && status == Z_OK && produced <= expected; ++i) {
        stream.next_in = const_cast<Bytef*>(data + imageData[i].offset);
        stream.avail_in = imageData[i].length;
        do {
            PointOutput(&stream, picture, expected, produced, &scratch);
            const uInt room = stream.avail_out;
            status = inflate(&stream, Z_NO_FLUSH);
            produced += room - stream.avail_out;
        } while (status == Z_OK && produced <= expected &&
                 (stream.avail_in > 0 || stream.avail_out == 0));
        // No progress possible: this chunk is used up, the next one goes on.
        if (status == Z_BUF_ERROR && stream.avail_in == 0) status = Z_OK;
    }
    const std::string message = stream.msg ? stream.msg : "";
    inflateEnd(&stream);
    if (status == Z_MEM_ERROR) return Fail(error, "out of memory checking the image data");
    if (status != Z_STREAM_END && produced <= expected) {
        if (status == Z_DATA_ERROR) return Fail(error, "damaged image data (" + message + ")");
        return Fail(error, "truncated image data: the compressed stream does not end");
    }
    if (produced != expected)
        return Fail(error, "damaged image data: it holds " + std::to_string(produced) +
                               " bytes of scan lines, the header needs " +
                               std::to_string(expected));
    return true;
}
