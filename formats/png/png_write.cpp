// PNG writing with zlib on several cores (one thread for every two bands, up to every
// core): the rows are cut into bands of about half a megabyte of scan lines, and each
// band is filtered and deflated on its own into a run of raw deflate blocks that ends
// on a byte boundary (a sync flush; the last band ends the stream). Joined behind the zlib header, with the Adler-32 of the whole
// combined from the bands', they make one ordinary zlib stream. The bands depend on
// the image alone, not on the number of cores, so a picture gives the same file on
// every machine. The settings are chosen by measurement on halftones (their samples
// are mostly 0 and full, in runs): filter type 1 (Sub) on every row with the
// run-length strategy deflates several times faster than the default strategy at
// level 6, for files 10 to 20 % larger; run-length matches reach back one pixel only,
// so a band loses nothing by starting without the bytes before it.
#include "png_image.h"

#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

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

constexpr size_t kBandBytes = 512 * 1024;  // scan-line bytes a band holds at least

struct Band {
    int firstRow = 0;
    int rows = 0;
    bool last = false;
    std::vector<uint8_t> deflated;  // raw deflate blocks, ending on a byte boundary
    uLong adler = 1;                // of the band's scan lines alone
    uLong lineBytes = 0;            // how many those are
    bool good = false;
};

int RowsPerBand(const HostImage& image) {
    const size_t lineBytes = 1 + size_t(image.RowBytes());
    return int((kBandBytes + lineBytes - 1) / lineBytes);
}

std::vector<Band> CutIntoBands(const HostImage& image) {
    const int rowsPerBand = RowsPerBand(image);
    std::vector<Band> bands;
    for (int row = 0; row < image.height; row += rowsPerBand) {
        Band band;
        band.firstRow = row;
        band.rows = row + rowsPerBand <= image.height ? rowsPerBand : image.height - row;
        bands.push_back(band);
    }
    bands.back().last = true;
    return bands;
}

// Deflates what is in the stream's input into the band's output, which grows as needed.
bool Pump(z_stream* stream, std::vector<uint8_t>* out, int flush) {
    int status = Z_OK;
    do {
        if (out->size() - stream->total_out < 4096) {
            out->resize(out->size() < 65536 ? 65536 : 2 * out->size());
            stream->next_out = out->data() + stream->total_out;
            stream->avail_out = uInt(out->size() - stream->total_out);
        }
        status = deflate(stream, flush);
        if (status == Z_STREAM_ERROR) return false;
        // Done when the output kept room (all input taken, the flush complete) or,
        // finishing, at the stream's end.
    } while (flush == Z_FINISH ? status != Z_STREAM_END
                               : stream->avail_out == 0 || stream->avail_in > 0);
    return true;
}

// Each band a raw stream of its own: no zlib header, no checksum of its own.
bool DeflateBandRows(const HostImage& image, Band* band) {
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) return false;
    std::vector<uint8_t> line(1 + size_t(image.RowBytes()));
    bool good = true;
    for (int row = band->firstRow; good && row < band->firstRow + band->rows; ++row) {
        FilteredRow(image, row, line.data());
        band->adler = adler32(band->adler, line.data(), uInt(line.size()));
        band->lineBytes += uLong(line.size());
        stream.next_in = line.data();
        stream.avail_in = uInt(line.size());
        good = Pump(&stream, &band->deflated, Z_NO_FLUSH);
    }
    stream.avail_in = 0;
    good = good && Pump(&stream, &band->deflated, band->last ? Z_FINISH : Z_SYNC_FLUSH);
    band->deflated.resize(stream.total_out);
    deflateEnd(&stream);
    return good;
}

void DeflateBand(const HostImage& image, Band* band) {
    try {
        band->good = DeflateBandRows(image, band);
    } catch (const std::bad_alloc&) {
        band->good = false;
    } catch (const std::length_error&) {
        band->good = false;
    }
}

// The calling thread and threads - 1 helpers, each taking the next band until none is
// left.
void DeflateBands(const HostImage& image, unsigned threads, std::vector<Band>* bands) {
    std::atomic<size_t> next(0);
    auto work = [&]() {
        for (size_t i = next++; i < bands->size(); i = next++) DeflateBand(image, &(*bands)[i]);
    };
    size_t helpers = threads > 1 ? threads - 1 : 0;
    if (helpers > bands->size() - 1) helpers = bands->size() - 1;
    std::vector<std::thread> started;
    try {
        for (size_t i = 0; i < helpers; ++i) started.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer helpers than asked for: the bands still all get done.
    }
    work();
    for (std::thread& thread : started) thread.join();
}

// Compressed bytes gathered into IDAT chunks of kChunkBytes, whatever pieces they come in.
struct ChunkWriter {
    FILE* file = nullptr;
    std::vector<uint8_t> chunk;
    bool good = true;
};

void Put(ChunkWriter* writer, const uint8_t* bytes, size_t size) {
    while (writer->good && size > 0) {
        const size_t room = kChunkBytes - writer->chunk.size();
        const size_t taken = size < room ? size : room;
        writer->chunk.insert(writer->chunk.end(), bytes, bytes + taken);
        bytes += taken;
        size -= taken;
        if (writer->chunk.size() == kChunkBytes) {
            writer->good = WriteChunk(writer->file, "IDAT", writer->chunk.data(), kChunkBytes);
            writer->chunk.clear();
        }
    }
}

bool FinishChunks(ChunkWriter* writer) {
    if (writer->good && !writer->chunk.empty())
        writer->good = WriteChunk(writer->file, "IDAT", writer->chunk.data(),
                                  writer->chunk.size());
    return writer->good;
}

bool WriteImageData(FILE* file, const HostImage& image, unsigned threads) {
    std::vector<Band> bands = CutIntoBands(image);
    DeflateBands(image, threads, &bands);
    ChunkWriter writer;
    writer.file = file;
    writer.chunk.reserve(kChunkBytes);
    // As zlib's own header for level 1: deflate, a 32 KB window, the fastest level.
    static const uint8_t kZlibHeader[2] = {0x78, 0x01};
    Put(&writer, kZlibHeader, 2);
    uLong adler = adler32(0L, Z_NULL, 0);
    for (const Band& band : bands) {
        if (!band.good) return false;
        Put(&writer, band.deflated.data(), band.deflated.size());
        adler = adler32_combine(adler, band.adler, z_off_t(band.lineBytes));
    }
    uint8_t check[4];
    PutBigEndian32(check, uint32_t(adler));
    Put(&writer, check, 4);
    return FinishChunks(&writer);
}

}  // namespace

size_t PngBandCount(const HostImage& image) {
    const int rowsPerBand = RowsPerBand(image);
    return size_t((image.height + rowsPerBand - 1) / rowsPerBand);
}

// Under Wine a helper's start and join cost about 1.7 ms and a band takes about 3 ms
// to deflate, so a helper with a single band to do hardly pays for itself: a 1 MP
// picture (six bands) is written fastest by three threads, not six.
unsigned PngDeflateThreads(size_t bands, unsigned cores) {
    const size_t wanted = (bands + 1) / 2;
    const size_t most = cores > 1 ? cores : 1;
    return unsigned(wanted < 1 ? 1 : wanted < most ? wanted : most);
}

namespace {

bool WritePngFile(const std::string& path, const HostImage& image,
                  const std::vector<uint8_t>& chunks, unsigned threads, std::string* error) {
    FILE* out = fopen(path.c_str(), "wb");
    if (!out) {
        *error = "cannot create " + path;
        return false;
    }
    const bool written = WriteHeader(out, image) &&
                         (chunks.empty() ||
                          fwrite(chunks.data(), 1, chunks.size(), out) == chunks.size()) &&
                         WriteImageData(out, image, threads) &&
                         WriteChunk(out, "IEND", nullptr, 0);
    const bool closed = fclose(out) == 0;
    if (!written || !closed) {
        remove(path.c_str());
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

unsigned ThreadsFor(const HostImage& image) {
    return PngDeflateThreads(PngBandCount(image), std::thread::hardware_concurrency());
}

}  // namespace

bool WritePng(const std::string& path, const HostImage& image, std::string* error) {
    return WritePngFile(path, image, {}, ThreadsFor(image), error);
}

bool WritePngWithChunks(const std::string& path, const HostImage& image,
                        const std::vector<uint8_t>& chunks, std::string* error) {
    return WritePngFile(path, image, chunks, ThreadsFor(image), error);
}

bool WritePngOnThreads(const std::string& path, const HostImage& image, unsigned threads,
                       std::string* error) {
    return WritePngFile(path, image, {}, threads, error);
}
