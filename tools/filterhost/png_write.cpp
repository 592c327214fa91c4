// PNG writing with zlib, row by row: each scan line is filtered into one row buffer
// and deflated into the file in IDAT chunks as the compressed bytes come, so that
// writing needs no copy of the picture. The settings are chosen by measurement on
// halftones (their samples are mostly 0 and full, in runs): filter type 1 (Sub) on
// every row with the run-length strategy deflates several times faster than the
// default strategy at level 6, for files 10 to 20 % larger.
#include "png_image.h"

#include <stdio.h>
#include <string.h>
#include <zlib.h>

namespace {

const int kFilterSub = 1;
const size_t kChunkBytes = 1 << 20;  // compressed bytes per IDAT chunk at most

void PutBigEndian32(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v >> 24);
    at[1] = uint8_t(v >> 16);
    at[2] = uint8_t(v >> 8);
    at[3] = uint8_t(v);
}

bool WriteChunk(FILE* file, const char type[4], const uint8_t* data, size_t size) {
    uint8_t head[8];
    PutBigEndian32(head, uint32_t(size));
    memcpy(head + 4, type, 4);
    uLong crc = crc32(0L, head + 4, 4);
    if (size > 0) crc = crc32(crc, data, uInt(size));
    uint8_t tail[4];
    PutBigEndian32(tail, uint32_t(crc));
    return fwrite(head, 1, 8, file) == 8 && (size == 0 || fwrite(data, 1, size, file) == size) &&
           fwrite(tail, 1, 4, file) == 4;
}

int PngColourType(const HostImage& image) {
    if (image.colourPlanes == 1) return image.hasAlpha ? 4 : 0;
    return image.hasAlpha ? 6 : 2;
}

bool WriteHeader(FILE* file, const HostImage& image) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t header[13];
    PutBigEndian32(header, uint32_t(image.width));
    PutBigEndian32(header + 4, uint32_t(image.height));
    header[8] = uint8_t(image.bytesPerSample * 8);
    header[9] = uint8_t(PngColourType(image));
    header[10] = 0;  // deflate
    header[11] = 0;  // adaptive filtering, each row names its filter
    header[12] = 0;  // no interlace
    return fwrite(kSignature, 1, 8, file) == 8 && WriteChunk(file, "IHDR", header, 13);
}

// Scan line row in file order (16-bit samples big-endian, back in 0..65535) after its
// filter byte, then Sub-filtered in place: each byte less the one a pixel before.
void FilteredRow(const HostImage& image, int row, uint8_t* line) {
    const size_t samples = size_t(image.width) * size_t(image.TotalPlanes());
    uint8_t* bytes = line + 1;
    line[0] = uint8_t(kFilterSub);
    if (image.bytesPerSample == 2) {
        const uint16_t* in = reinterpret_cast<const uint16_t*>(image.pixels.data()) +
                             size_t(row) * samples;
        for (size_t s = 0; s < samples; ++s) {
            const uint16_t v = HostToFile16(in[s]);
            bytes[2 * s] = uint8_t(v >> 8);
            bytes[2 * s + 1] = uint8_t(v);
        }
    } else {
        memcpy(bytes, image.pixels.data() + size_t(row) * samples, samples);
    }
    const size_t pixel = size_t(image.PixelBytes());
    for (size_t i = samples * image.bytesPerSample; i-- > pixel;) bytes[i] -= bytes[i - pixel];
}

struct Deflater {
    z_stream stream;
    std::vector<uint8_t> chunk;
    FILE* file;
};

// Deflates what is in the stream's input; full chunks (every chunk with finish) go out.
bool Pump(Deflater* d, int flush) {
    int status = Z_OK;
    do {
        if (d->stream.avail_out == 0) {
            if (!WriteChunk(d->file, "IDAT", d->chunk.data(), d->chunk.size())) return false;
            d->stream.next_out = d->chunk.data();
            d->stream.avail_out = uInt(d->chunk.size());
        }
        status = deflate(&d->stream, flush);
        if (status == Z_STREAM_ERROR) return false;
    } while (d->stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    if (flush != Z_FINISH) return true;
    const size_t pending = d->chunk.size() - d->stream.avail_out;
    return WriteChunk(d->file, "IDAT", d->chunk.data(), pending);
}

bool WriteImageData(FILE* file, const HostImage& image) {
    Deflater d;
    memset(&d.stream, 0, sizeof d.stream);
    d.file = file;
    d.chunk.resize(kChunkBytes);
    if (deflateInit2(&d.stream, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) return false;
    d.stream.next_out = d.chunk.data();
    d.stream.avail_out = uInt(d.chunk.size());
    std::vector<uint8_t> line(1 + size_t(image.RowBytes()));
    bool good = true;
    for (int row = 0; good && row < image.height; ++row) {
        FilteredRow(image, row, line.data());
        d.stream.next_in = line.data();
        d.stream.avail_in = uInt(line.size());
        good = Pump(&d, Z_NO_FLUSH);
    }
    d.stream.avail_in = 0;
    good = good && Pump(&d, Z_FINISH);
    deflateEnd(&d.stream);
    return good;
}

}  // namespace

bool WritePng(const std::string& path, const HostImage& image, std::string* error) {
    FILE* out = fopen(path.c_str(), "wb");
    if (!out) {
        *error = "cannot create " + path;
        return false;
    }
    const bool written = WriteHeader(out, image) && WriteImageData(out, image) &&
                         WriteChunk(out, "IEND", nullptr, 0);
    const bool closed = fclose(out) == 0;
    if (!written || !closed) {
        remove(path.c_str());
        *error = "cannot write " + path;
        return false;
    }
    return true;
}
