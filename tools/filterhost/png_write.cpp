// PNG writing with zlib: one IDAT chunk, filter type 0 on every row.
#include "png_image.h"

#include <stdio.h>
#include <zlib.h>

static void PutBigEndian32(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back(uint8_t(v >> 24));
    out->push_back(uint8_t(v >> 16));
    out->push_back(uint8_t(v >> 8));
    out->push_back(uint8_t(v));
}

static void PutChunk(std::vector<uint8_t>* out, const char type[4],
                     const std::vector<uint8_t>& data) {
    PutBigEndian32(out, uint32_t(data.size()));
    const size_t typeStart = out->size();
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out->data() + typeStart, uInt(out->size() - typeStart));
    PutBigEndian32(out, uint32_t(crc));
}

static int PngColourType(const HostImage& image) {
    if (image.colourPlanes == 1) return image.hasAlpha ? 4 : 0;
    return image.hasAlpha ? 6 : 2;
}

static std::vector<uint8_t> FilteredRows(const HostImage& image) {
    const int samplesPerRow = image.width * image.TotalPlanes();
    std::vector<uint8_t> raw;
    raw.reserve(size_t(image.height) * (1 + size_t(samplesPerRow) * image.bytesPerSample));
    for (int row = 0; row < image.height; ++row) {
        raw.push_back(0);
        for (int s = 0; s < samplesPerRow; ++s) {
            const size_t index = size_t(row) * samplesPerRow + s;
            if (image.bytesPerSample == 2) {
                const uint16_t v =
                    HostToFile16(reinterpret_cast<const uint16_t*>(image.pixels.data())[index]);
                raw.push_back(uint8_t(v >> 8));
                raw.push_back(uint8_t(v));
            } else {
                raw.push_back(image.pixels[index]);
            }
        }
    }
    return raw;
}

bool WritePng(const std::string& path, const HostImage& image, std::string* error) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> file(kSignature, kSignature + 8);

    std::vector<uint8_t> header;
    PutBigEndian32(&header, uint32_t(image.width));
    PutBigEndian32(&header, uint32_t(image.height));
    header.push_back(uint8_t(image.bytesPerSample * 8));
    header.push_back(uint8_t(PngColourType(image)));
    header.push_back(0);  // deflate
    header.push_back(0);  // adaptive filtering, every row filter 0
    header.push_back(0);  // no interlace
    PutChunk(&file, "IHDR", header);

    const std::vector<uint8_t> raw = FilteredRows(image);
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK) {
        *error = "cannot compress the image for " + path;
        return false;
    }
    packed.resize(packedSize);
    PutChunk(&file, "IDAT", packed);
    PutChunk(&file, "IEND", std::vector<uint8_t>());

    FILE* out = fopen(path.c_str(), "wb");
    if (!out) {
        *error = "cannot create " + path;
        return false;
    }
    const bool written = fwrite(file.data(), 1, file.size(), out) == file.size();
    const bool closed = fclose(out) == 0;
    if (!written || !closed) {
        remove(path.c_str());
        *error = "cannot write " + path;
        return false;
    }
    return true;
}
