#include "picture_size.h"

#include <stdio.h>

#include "picture_format.h"

namespace {

// Reads at a position of a file or of bytes in memory, whichever the probe was given.
struct Source {
    FILE* file = nullptr;
    const uint8_t* data = nullptr;
    uint64_t size = 0;
};

bool ReadAt(const Source& source, uint64_t offset, size_t count, uint8_t* into) {
    if (offset > source.size || count > source.size - offset) return false;
    if (source.data) {
        for (size_t i = 0; i < count; ++i) into[i] = source.data[offset + i];
        return true;
    }
    // Offsets past 2 GB are beyond what the host reads in any case.
    if (offset > uint64_t(0x7fffffff) || fseek(source.file, long(offset), SEEK_SET) != 0)
        return false;
    return fread(into, 1, count, source.file) == count;
}

uint64_t Number(const uint8_t* bytes, int count, bool bigEndian) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value |= uint64_t(bytes[bigEndian ? i : count - 1 - i]) << (8 * (count - 1 - i));
    return value;
}

// IHDR comes first: width, height, depth and colour type. A palette may carry a
// transparency chunk further on, so it counts as RGBA.
bool PngSize(const Source& source, PictureSize* size) {
    uint8_t header[26];
    if (!ReadAt(source, 0, sizeof header, header)) return false;
    const int depth = header[24];
    int planes = 0;
    switch (header[25]) {
    case 0:
        planes = 1;
        break;
    case 2:
        planes = 3;
        break;
    case 3:
        planes = 4;
        break;
    case 4:
        planes = 2;
        break;
    case 6:
        planes = 4;
        break;
    default:
        return false;
    }
    size->width = Number(header + 16, 4, true);
    size->height = Number(header + 20, 4, true);
    size->pixelBytes = uint64_t(planes) * (depth == 16 ? 2 : 1);
    return true;
}

// The first frame's header (a start-of-frame marker other than the Huffman and
// arithmetic table markers C4, C8 and CC).
bool JpegSize(const Source& source, PictureSize* size) {
    uint64_t offset = 2;
    uint8_t marker[4];
    while (ReadAt(source, offset, sizeof marker, marker)) {
        if (marker[0] != 0xFF) return false;
        if (marker[1] == 0xFF) {  // fill bytes
            ++offset;
            continue;
        }
        const uint64_t length = Number(marker + 2, 2, true);
        const uint8_t kind = marker[1];
        if (kind >= 0xC0 && kind <= 0xCF && kind != 0xC4 && kind != 0xC8 && kind != 0xCC) {
            uint8_t frame[6];
            if (!ReadAt(source, offset + 4, sizeof frame, frame)) return false;
            size->height = Number(frame + 1, 2, true);
            size->width = Number(frame + 3, 2, true);
            size->pixelBytes = frame[5];
            return true;
        }
        if (kind == 0xD9 || kind == 0xDA || length < 2) return false;
        offset += 2 + length;
    }
    return false;
}

// The first directory's width, length, samples per pixel and bits per sample, in a
// classic TIFF (entries of 12 bytes) or a BigTIFF (entries of 20).
bool TiffSize(const Source& source, PictureSize* size) {
    uint8_t header[16];
    if (!ReadAt(source, 0, 8, header)) return false;
    const bool big = header[0] == 'M';
    const bool bigTiff = Number(header + 2, 2, big) == 43;
    if (bigTiff && !ReadAt(source, 0, 16, header)) return false;
    uint64_t directory = bigTiff ? Number(header + 8, 8, big) : Number(header + 4, 4, big);
    const int countBytes = bigTiff ? 8 : 2, entryBytes = bigTiff ? 20 : 12;
    const int valueBytes = bigTiff ? 8 : 4;
    uint8_t countField[8];
    if (!ReadAt(source, directory, size_t(countBytes), countField)) return false;
    const uint64_t entries = Number(countField, countBytes, big);
    uint64_t samples = 1, bits = 1;
    bool haveWidth = false, haveHeight = false;
    uint8_t entry[20];
    for (uint64_t e = 0; e < entries && e < 4096; ++e) {
        if (!ReadAt(source, directory + uint64_t(countBytes) + e * uint64_t(entryBytes),
                    size_t(entryBytes), entry))
            return false;
        const uint64_t tag = Number(&entry[0], 2, big), type = Number(&entry[2], 2, big);
        const uint64_t count = Number(&entry[4], valueBytes, big);
        const uint8_t* value = &entry[size_t(4 + valueBytes)];
        const int width = type == 3 ? 2 : type == 4 ? 4 : type == 16 ? 8 : 0;
        if (width == 0) continue;
        uint64_t first = Number(value, width, big);
        // A value too long for its field is elsewhere: bits per sample of every sample.
        if (uint64_t(width) * count > uint64_t(valueBytes)) {
            uint8_t outside[8];
            if (!ReadAt(source, Number(value, valueBytes, big), size_t(width), outside))
                return false;
            first = Number(outside, width, big);
        }
        if (tag == 256) size->width = first, haveWidth = true;
        if (tag == 257) size->height = first, haveHeight = true;
        if (tag == 258) bits = first;
        if (tag == 277) samples = first;
    }
    size->pixelBytes = samples * (bits > 8 ? 2 : 1);
    return haveWidth && haveHeight;
}

bool SizeFrom(const Source& source, PictureSize* size) {
    uint8_t start[8] = {0};
    const size_t have = source.size < sizeof start ? size_t(source.size) : sizeof start;
    if (!ReadAt(source, 0, have, start)) return false;
    *size = PictureSize();
    size->fileBytes = source.size;
    bool known = false;
    switch (FormatOfSignature(start, have)) {
    case formatPng:
        known = PngSize(source, size);
        break;
    case formatTiff:
        known = TiffSize(source, size);
        break;
    case formatJpeg:
        known = JpegSize(source, size);
        break;
    default:
        break;
    }
    return known && size->width > 0 && size->height > 0 && size->pixelBytes > 0;
}

}  // namespace

uint64_t PictureBytes(const PictureSize& size) {
    const uint64_t pixels = size.width * size.height;
    if (size.height != 0 && pixels / size.height != size.width) return UINT64_MAX;
    if (size.pixelBytes != 0 && pixels > UINT64_MAX / size.pixelBytes) return UINT64_MAX;
    return pixels * size.pixelBytes;
}

bool PictureSizeOf(const std::string& path, PictureSize* size) {
    Source source;
    source.file = fopen(path.c_str(), "rb");
    if (!source.file) return false;
    bool known = false;
    if (fseek(source.file, 0, SEEK_END) == 0) {
        const long end = ftell(source.file);
        if (end > 0) {
            source.size = uint64_t(end);
            known = SizeFrom(source, size);
        }
    }
    fclose(source.file);
    return known;
}

bool PictureSizeOfBytes(const uint8_t* data, size_t size, PictureSize* picture) {
    Source source;
    source.data = data;
    source.size = size;
    return SizeFrom(source, picture);
}
