// PNG reading: the file is checked first (png_check.cpp), then stb_image decodes it.
#include "png_image.h"

#include <stdio.h>
#include <string.h>

#include <memory>
#include <new>
#include <vector>

#include "no_throw.h"
#include "png_check.h"
#include "png_inflate.h"
#include "png_samples16.h"
#include "png_unfilter.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_STDIO
#include <stb_image.h>

namespace {

struct FileBytes {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
};

// Bytes from the start of the open file: count of them, or fewer if it is shorter.
bool ReadStart(FILE* file, size_t count, FileBytes* bytes) {
    bytes->data.reset(new (std::nothrow) uint8_t[count > 0 ? count : 1]);
    if (!bytes->data || fseek(file, 0, SEEK_SET) != 0) return false;
    bytes->size = fread(bytes->data.get(), 1, count, file);
    return bytes->size == count || feof(file);
}

// In 64 bits, so that a file past 2 GiB is told apart from one that cannot be read.
int64_t FileSize(FILE* file) {
#if defined(_WIN32)
    if (_fseeki64(file, 0, SEEK_END) != 0) return -1;
    return _ftelli64(file);
#else
    if (fseeko(file, 0, SEEK_END) != 0) return -1;
    return int64_t(ftello(file));
#endif
}

void LayoutFromChannels(int channels, HostImage* image) {
    image->colourPlanes = channels >= 3 ? 3 : 1;
    image->hasAlpha = channels == 2 || channels == 4;
}

// The decoded picture into image, 16-bit samples moved into the plug-in range.
bool TakePicture(const void* picture, int width, int height, int channels, bool sixteen,
                 HostImage* image) {
    const size_t samples = size_t(width) * size_t(height) * size_t(channels);
    if (!TryAssign(&image->pixels, samples * (sixteen ? 2 : 1), uint8_t(0))) return false;
    LayoutFromChannels(channels, image);
    image->width = width;
    image->height = height;
    image->bytesPerSample = sixteen ? 2 : 1;
    if (sixteen) {
        const uint16_t* in = static_cast<const uint16_t*>(picture);
        uint16_t* out = reinterpret_cast<uint16_t*>(image->pixels.data());
        for (size_t i = 0; i < samples; ++i) out[i] = FileToHost16(in[i]);
    } else {
        memcpy(image->pixels.data(), picture, samples);
    }
    return true;
}

// The header's verdict, the reasons naming the file.
bool CheckedHeader(const uint8_t* data, size_t size, size_t fileSize, const std::string& path,
                   uint64_t budget, PngHeader* header, std::string* error) {
    std::string reason;
    if (!ReadPngHeader(data, size, fileSize, header, &reason)) {
        *error = reason == "not a PNG image" ? path + " is not a PNG image"
                                             : path + " is a corrupt PNG image (" + reason + ")";
        return false;
    }
    if (!CheckPngSize(*header, uint64_t(fileSize), budget, &reason)) {
        *error = path + ": " + reason;
        return false;
    }
    return true;
}

// Only the header is read first, so that a file declaring more than the host can hold
// is refused before the whole file is read.
bool ReadChecked(FILE* file, const std::string& path, bool grey, uint64_t budget,
                 HostImage* image, std::string* error) {
    const int64_t fileSize = FileSize(file);
    if (fileSize < 0) {
        *error = "cannot read " + path;
        return false;
    }
    if (fileSize >= kPngReaderLimit) {
        *error = PngTooLongMessage(path, uint64_t(fileSize));
        return false;
    }
    FileBytes bytes;
    PngHeader header;
    const size_t headerBytes = size_t(fileSize) < kPngHeaderBytes ? size_t(fileSize)
                                                                  : kPngHeaderBytes;
    if (!ReadStart(file, headerBytes, &bytes)) {
        *error = "cannot read " + path;
        return false;
    }
    if (!CheckedHeader(bytes.data.get(), bytes.size, size_t(fileSize), path, budget, &header,
                       error))
        return false;
    if (!ReadStart(file, size_t(fileSize), &bytes) || bytes.size != size_t(fileSize)) {
        *error = bytes.data ? "cannot read " + path : path + ": out of memory for the file";
        return false;
    }
    return DecodePngBytes(bytes.data.get(), bytes.size, path, grey, budget, image, error);
}

bool ReadPngFile(const std::string& path, bool grey, uint64_t budget, HostImage* image,
                 std::string* error) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) {
        *error = "cannot open " + path;
        return false;
    }
    const bool read = ReadChecked(file, path, grey, budget, image, error);
    fclose(file);
    return read;
}

uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// stb_image allocates its buffer for the image data at the first IDAT chunk that holds
// bytes, and copies an empty one before that to a null pointer: harmless in practice,
// undefined all the same. Empty IDAT chunks carry nothing, so the decoder gets a copy
// of the file without them, up to its end chunk. Only for a file whose chunks have
// been checked (each one whole, an end chunk); false when there is none to drop or no
// memory for the copy (the decoder then takes the file as it is).
bool WithoutEmptyImageChunks(const uint8_t* data, size_t size, std::vector<uint8_t>* copy) {
    bool any = false;
    size_t end = kPngHeaderBytes;
    while (end + 12 <= size) {
        const uint32_t length = BigEndian32(data + end);
        any = any || (length == 0 && memcmp(data + end + 4, "IDAT", 4) == 0);
        const bool last = memcmp(data + end + 4, "IEND", 4) == 0;
        end += 12 + size_t(length);
        if (last) break;
    }
    if (!any || end > size || !TryAssign(copy, end, uint8_t(0))) return false;
    memcpy(copy->data(), data, kPngHeaderBytes);
    size_t kept = kPngHeaderBytes;
    for (size_t at = kPngHeaderBytes; at < end;) {
        const size_t chunk = 12 + size_t(BigEndian32(data + at));
        if (chunk > 12 || memcmp(data + at + 4, "IDAT", 4) != 0) {
            memcpy(copy->data() + kept, data + at, chunk);
            kept += chunk;
        }
        at += chunk;
    }
    copy->resize(kept);
    return true;
}

// The layouts decoded here without the general decoder: 8 or 16 bits of grey, grey and
// alpha, RGB or RGBA, not interlaced, no transparency chunk to turn into alpha. These
// are what editors write and what the host writes itself.
bool DecodedDirectly(const PngHeader& header, bool grey, bool transparency) {
    const bool layout = header.colourType == 0 || header.colourType == 2 ||
                        header.colourType == 4 || header.colourType == 6;
    return !grey && layout && (header.bitDepth == 8 || header.bitDepth == 16) &&
           !header.interlaced && !transparency;
}

// Inflates the image data into the picture's own buffer and unfilters it there.
bool DecodeDirectly(const uint8_t* data, const std::vector<PngDataPart>& imageData,
                    const PngHeader& header, const std::string& path, HostImage* image,
                    std::string* error) {
    const int channels = DecodedChannels(header, false);
    const bool sixteen = header.bitDepth == 16;
    ScanLines lines;
    lines.pixelBytes = size_t(channels) * (sixteen ? 2 : 1);
    lines.rowBytes = size_t(header.width) * lines.pixelBytes;
    lines.rows = int(header.height);
    if (!TryAssign(&image->pixels, size_t(FilteredImageBytes(header)), uint8_t(0))) {
        *error = path + ": out of memory for the image";
        return false;
    }
    lines.bytes = image->pixels.data();
    std::string reason;
    int badRow = 0;
    bool decoded = InflatePngDataOnce(data, imageData, header, lines.bytes, &reason);
    if (decoded && !UnfilterScanLines(lines, sixteen ? FileRowToHost16 : nullptr, &badRow)) {
        reason = "damaged image data: row " + std::to_string(badRow) + " names filter type " +
                 std::to_string(lines.bytes[size_t(badRow) * (lines.rowBytes + 1)]);
        decoded = false;
    }
    if (!decoded) {
        std::vector<uint8_t>().swap(image->pixels);
        *error = path + " is a corrupt PNG image (" + reason + ")";
        return false;
    }
    image->pixels.resize(lines.rowBytes * size_t(lines.rows));
    LayoutFromChannels(channels, image);
    image->width = int(header.width);
    image->height = int(header.height);
    image->bytesPerSample = sixteen ? 2 : 1;
    return true;
}

// Palettes, low depths, interlacing and transparency chunks: stb_image decodes the
// data (checked already) into a picture of its own, which is then copied.
bool DecodeInGeneral(const uint8_t* data, size_t size, const PngHeader& header,
                     const std::string& path, bool grey, bool transparency, HostImage* image,
                     std::string* error) {
    if (size > size_t(INT32_MAX)) {
        *error = path + " is too long a file";
        return false;
    }
    const std::string corrupt = path + " is a corrupt PNG image (";
    std::vector<uint8_t> copy;
    if (WithoutEmptyImageChunks(data, size, &copy)) {
        data = copy.data();
        size = copy.size();
    }
    const int channels = grey ? 1 : DecodedChannels(header, transparency);
    const bool sixteen = !grey && header.bitDepth == 16;
    int width = 0, height = 0, fileChannels = 0;
    void* picture = sixteen ? static_cast<void*>(stbi_load_16_from_memory(
                                  data, int(size), &width, &height, &fileChannels, channels))
                            : static_cast<void*>(stbi_load_from_memory(
                                  data, int(size), &width, &height, &fileChannels, channels));
    if (!picture) {
        const std::string why = stbi_failure_reason() ? stbi_failure_reason() : "";
        *error = why == "outofmem" ? path + ": out of memory decoding the image"
                                   : corrupt + why + ")";
        return false;
    }
    const bool taken = TakePicture(picture, width, height, channels, sixteen, image);
    stbi_image_free(picture);
    if (!taken) *error = path + ": out of memory for the image";
    return taken;
}

}  // namespace

bool DecodePngBytes(const uint8_t* data, size_t size, const std::string& path, bool grey,
                    uint64_t memoryBudget, HostImage* image, std::string* error) {
    PngHeader header;
    const size_t headerBytes = size < kPngHeaderBytes ? size : kPngHeaderBytes;
    if (!CheckedHeader(data, headerBytes, size, path, memoryBudget, &header, error))
        return false;
    std::string reason;
    bool transparency = false;
    std::vector<PngDataPart> imageData;
    if (!WalkPngChunks(data, size, &imageData, &transparency, &reason)) {
        *error = path + " is a corrupt PNG image (" + reason + ")";
        return false;
    }
    if (DecodedDirectly(header, grey, transparency))
        return DecodeDirectly(data, imageData, header, path, image, error);
    // The general decoder trusts its input: the stream is checked first.
    if (!InflatePngData(data, imageData, header, nullptr, &reason)) {
        *error = path + " is a corrupt PNG image (" + reason + ")";
        return false;
    }
    return DecodeInGeneral(data, size, header, path, grey, transparency, image, error);
}

bool ReadPng(const std::string& path, HostImage* image, std::string* error,
             uint64_t memoryBudget) {
    return ReadPngFile(path, false, memoryBudget, image, error);
}

bool ReadGreyPng(const std::string& path, HostImage* image, std::string* error,
                 uint64_t memoryBudget) {
    return ReadPngFile(path, true, memoryBudget, image, error);
}

uint32_t GetSample(const HostImage& image, int row, int column, int plane) {
    const size_t index = (size_t(row) * image.width + column) * image.TotalPlanes() + plane;
    if (image.bytesPerSample == 2)
        return reinterpret_cast<const uint16_t*>(image.pixels.data())[index];
    return image.pixels[index];
}

void SetSample(HostImage* image, int row, int column, int plane, uint32_t value) {
    const size_t index = (size_t(row) * image->width + column) * image->TotalPlanes() + plane;
    if (image->bytesPerSample == 2)
        reinterpret_cast<uint16_t*>(image->pixels.data())[index] = uint16_t(value);
    else
        image->pixels[index] = uint8_t(value);
}
