// The host's PNG reading, past its checks: the fuzz input describes a picture (layout,
// size, filter bytes and scan lines, the chunks around them, how zlib packs them) and
// the target writes it as a file whose chunk checksums and zlib stream are right, so
// that the mutations reach the decoder instead of dying at a checksum. A few damage
// switches break one thing on purpose. Beyond the sanitizers: an image is refused with
// a message or taken whole with the declared size and layout; an undamaged file is
// always taken; and a plain one (no filtering, no interlace, no palette) gives back
// its own samples.
//
// The description, front to back (FuzzInput: missing bytes read as zero):
//   layout, flags, width (u16), height (u16), level and strategy, window and memory,
//   flush kind, flush piece (u16), IDAT piece (u16), damage, damaged chunk, length
//   delta, cut (u16); palette entries and colours; transparency; extra chunks (count,
//   then for each: kind, place, length, bytes); then for each scan line its filter
//   byte and samples. Once the input runs out, scan lines go on from a fixed sequence.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <zlib.h>

#include "fuzz_input.h"
#include "png_check.h"
#include "png_image.h"

namespace {

struct Layout {
    uint8_t colourType;
    uint8_t depth;
};

// Every layout PNG allows.
const Layout kLayouts[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                           {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};

enum Flags : uint8_t {
    kInterlace = 1,
    kTransparency = 2,
    kSuggestedPalette = 4,  // a palette beside true colour (or, wrongly, grey)
    kLateTransparency = 8,  // tRNS after the image data: damage
    kEmptyImageChunk = 16,  // an IDAT of no bytes ahead of the others
    kNoPalette = 32,        // a palette image without PLTE: damage
};

enum Damage : uint8_t {
    kRawFilterBytes = 1,  // filter bytes as given, not reduced to the five types
    kBadCrc = 2,
    kBadAdler = 4,
    kWrongLength = 8,     // scan lines a few bytes short or long
    kCut = 16,            // the file cut short
    kTrailingBytes = 32,  // bytes after the end of the zlib stream
    kBadPaletteLength = 64,
    kBadTransparencyLength = 128,
};

struct Chunk {
    char type[4];
    std::vector<uint8_t> data;
};

// Extra chunks the reader should pass over, and a few it must not.
const char* const kExtraTypes[] = {"gAMA", "iCCP", "pHYs", "tEXt", "zTXt", "iTXt", "sRGB",
                                   "bKGD", "tIME", "sBIT", "cHRM", "prVt", "CgBI", "ABCD"};
constexpr int kPassOverTypes = 12;  // the first ones: ancillary

// Large pictures would only slow the run; the rows' code is the same.
constexpr uint32_t kMaxPixels = 1024;

// Once the input is used up: the bytes of a fixed sequence, so that large pictures
// still hold varied samples.
uint8_t NextByte(FuzzInput* in, uint32_t* sequence) {
    if (in->size > 0) return in->Byte();
    *sequence = *sequence * 1103515245u + 12345u;
    return uint8_t(*sequence >> 16);
}

void Put32(std::vector<uint8_t>* out, uint32_t v) {
    const uint8_t bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    out->insert(out->end(), bytes, bytes + 4);
}

void PutChunk(std::vector<uint8_t>* out, const Chunk& chunk, bool badCrc) {
    Put32(out, uint32_t(chunk.data.size()));
    const size_t typeAt = out->size();
    out->insert(out->end(), chunk.type, chunk.type + 4);
    out->insert(out->end(), chunk.data.begin(), chunk.data.end());
    uint32_t crc = uint32_t(crc32(0L, out->data() + typeAt, uInt(4 + chunk.data.size())));
    if (badCrc) crc ^= 0x00800000u;
    Put32(out, crc);
}

Chunk MakeChunk(const char* type, std::vector<uint8_t> data) {
    Chunk chunk;
    memcpy(chunk.type, type, 4);
    chunk.data = std::move(data);
    return chunk;
}

int Channels(int colourType) {
    static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    return kChannels[colourType];
}

size_t RowBytes(uint32_t columns, const Layout& layout) {
    return (size_t(columns) * size_t(Channels(layout.colourType)) * layout.depth + 7) / 8;
}

struct Pass {
    uint32_t columns;
    uint32_t rows;
};

// The picture's passes: one, or Adam7's seven (empty ones have no scan lines).
std::vector<Pass> Passes(uint32_t width, uint32_t height, bool interlaced) {
    if (!interlaced) return {{width, height}};
    static const int kStart[7][2] = {{0, 0}, {0, 4}, {4, 0}, {0, 2}, {2, 0}, {0, 1}, {1, 0}};
    static const int kStep[7][2] = {{8, 8}, {8, 8}, {8, 4}, {4, 4}, {4, 2}, {2, 2}, {2, 1}};
    std::vector<Pass> passes;
    for (int p = 0; p < 7; ++p) {
        const uint32_t rows = (height + kStep[p][0] - 1 - kStart[p][0]) / kStep[p][0];
        const uint32_t columns = (width + kStep[p][1] - 1 - kStart[p][1]) / kStep[p][1];
        if (rows > 0 && columns > 0) passes.push_back({columns, rows});
    }
    return passes;
}

struct Packing {
    int level;
    int strategy;
    int windowBits;
    int memLevel;
    int flush;     // the flush between pieces
    size_t piece;  // bytes given to deflate at a time; 0: all at once
};

// The scan lines as zlib packs them with the input's settings; empty if zlib refuses.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& raw, const Packing& packing) {
    static const int kStrategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE,
                                      Z_FIXED};
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    if (deflateInit2(&stream, packing.level, Z_DEFLATED, packing.windowBits, packing.memLevel,
                     kStrategies[packing.strategy]) != Z_OK)
        return {};
    // At most 64 pieces: a flush every few bytes would only slow the run. Every flush
    // may add a few bytes of empty block beyond the bound.
    size_t piece = packing.piece;
    if (piece && piece < raw.size() / 64 + 1) piece = raw.size() / 64 + 1;
    const size_t pieces = piece ? raw.size() / piece + 1 : 1;
    std::vector<uint8_t> out(deflateBound(&stream, uLong(raw.size())) + 16 * pieces + 64);
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    size_t at = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        const size_t left = raw.size() - at;
        const size_t n = piece && piece < left ? piece : left;
        stream.next_in = const_cast<Bytef*>(raw.data() + at);
        stream.avail_in = uInt(n);
        at += n;
        status = deflate(&stream, at == raw.size() ? Z_FINISH : packing.flush);
        if (status == Z_BUF_ERROR) status = Z_OK;  // a flush with nothing new to give
        if (stream.avail_out == 0) break;
    }
    const bool ended = status == Z_STREAM_END;
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (!ended) return {};
    return out;
}

struct Description {
    Layout layout;
    uint8_t flags;
    uint32_t width;
    uint32_t height;
    Packing packing;
    size_t imagePiece;
    uint8_t damage;
    uint8_t damagedChunk;
    int lengthDelta;
    uint16_t cut;
};

Description ReadDescription(FuzzInput* in) {
    Description d;
    d.layout = kLayouts[in->Byte() % 15];
    d.flags = in->Byte();
    d.width = uint32_t(in->Range(1, 256));
    d.height = uint32_t(in->Range(1, 256));
    if (d.width * d.height > kMaxPixels) d.height = kMaxPixels / d.width;
    const uint8_t level = in->Byte();
    d.packing.level = level % 10;
    d.packing.strategy = (level / 10) % 5;
    const uint8_t window = in->Byte();
    d.packing.windowBits = 9 + window % 7;
    d.packing.memLevel = 1 + (window / 7) % 9;
    static const int kFlushes[] = {Z_NO_FLUSH, Z_SYNC_FLUSH, Z_FULL_FLUSH, Z_PARTIAL_FLUSH,
                                   Z_BLOCK};
    d.packing.flush = kFlushes[in->Byte() % 5];
    d.packing.piece = in->U16() % 2048;
    d.imagePiece = in->U16() % 4096;
    d.damage = in->Byte();
    d.damagedChunk = in->Byte();
    const int delta = 1 + in->Byte() % 8;
    d.lengthDelta = (d.damage & kWrongLength) ? ((d.damagedChunk & 1) ? delta : -delta) : 0;
    d.cut = in->U16();
    return d;
}

// The filtered scan lines of every pass, each behind its filter byte.
std::vector<uint8_t> ScanLines(FuzzInput* in, const Description& d) {
    std::vector<uint8_t> raw;
    uint32_t sequence = 0x2545F491u;
    for (const Pass& pass : Passes(d.width, d.height, (d.flags & kInterlace) != 0)) {
        const size_t rowBytes = RowBytes(pass.columns, d.layout);
        for (uint32_t r = 0; r < pass.rows; ++r) {
            const uint8_t filter = NextByte(in, &sequence);
            raw.push_back((d.damage & kRawFilterBytes) ? filter : uint8_t(filter % 5));
            for (size_t i = 0; i < rowBytes; ++i) raw.push_back(NextByte(in, &sequence));
        }
    }
    return raw;
}

std::vector<uint8_t> Header(const Description& d) {
    std::vector<uint8_t> data;
    Put32(&data, d.width);
    Put32(&data, d.height);
    data.push_back(d.layout.depth);
    data.push_back(d.layout.colourType);
    data.push_back(0);
    data.push_back(0);
    data.push_back((d.flags & kInterlace) ? 1 : 0);
    return data;
}

struct Built {
    std::vector<uint8_t> file;
    std::vector<uint8_t> scanLines;
    bool valid = true;          // a PNG any reader takes
    bool transparency = false;  // a tRNS chunk ahead of the image data
};

// The extra chunks, each with where it goes: 0 after the header, 1 before the image
// data, 2 between its chunks, 3 before the end chunk, 4 after it.
struct Extra {
    Chunk chunk;
    int place;
};

Built Build(FuzzInput* in) {
    Built built;
    const Description d = ReadDescription(in);
    const bool palette = d.layout.colourType == 3;
    if (d.damage & (kRawFilterBytes | kBadCrc | kBadAdler | kWrongLength | kCut |
                    kTrailingBytes | kBadPaletteLength | kBadTransparencyLength))
        built.valid = false;

    std::vector<Chunk> before;  // between the header and the image data
    const bool withPalette = palette ? !(d.flags & kNoPalette)
                                     : (d.flags & kSuggestedPalette) != 0;
    if (palette && !withPalette) built.valid = false;
    // Colour types without colour take no palette.
    if (withPalette && (d.layout.colourType == 0 || d.layout.colourType == 4))
        built.valid = false;
    const int entries = 1 + in->Byte();
    if (withPalette) {
        const size_t bytes = size_t(entries) * 3 +
                             ((d.damage & kBadPaletteLength) ? 1 + (entries & 1) : 0);
        std::vector<uint8_t> colours = in->Bytes(bytes);
        colours.resize(bytes, 0x80);
        before.push_back(MakeChunk("PLTE", std::move(colours)));
    }
    std::vector<Chunk> transparencyChunks;
    const uint8_t wanted = in->Byte();
    if (d.flags & kTransparency) {
        size_t bytes = palette ? size_t(wanted % (entries + 1))
                               : size_t(2 * Channels(d.layout.colourType));
        if (d.damage & kBadTransparencyLength) bytes += 1;
        // Colour types with alpha take no transparency chunk.
        if (d.layout.colourType == 4 || d.layout.colourType == 6) built.valid = false;
        if (palette && !withPalette) built.valid = false;
        std::vector<uint8_t> values = in->Bytes(bytes);
        values.resize(bytes, 0);
        transparencyChunks.push_back(MakeChunk("tRNS", std::move(values)));
        if (d.flags & kLateTransparency) {
            built.valid = false;
        } else {
            for (const Chunk& chunk : transparencyChunks) before.push_back(chunk);
            built.transparency = true;
        }
    }

    std::vector<Extra> extras;
    const int extraCount = in->Byte() % 4;
    for (int k = 0; k < extraCount; ++k) {
        const int kind = in->Byte() % 14;
        const int place = in->Byte() % 5;
        std::vector<uint8_t> data = in->Bytes(in->Byte() % 64);
        if (kind >= kPassOverTypes || place == 4) built.valid = false;
        extras.push_back({MakeChunk(kExtraTypes[kind], std::move(data)), place});
    }

    built.scanLines = ScanLines(in, d);
    std::vector<uint8_t> raw = built.scanLines;
    if (d.lengthDelta > 0) raw.insert(raw.end(), size_t(d.lengthDelta), 0);
    if (d.lengthDelta < 0)
        raw.resize(raw.size() > size_t(-d.lengthDelta) ? raw.size() - size_t(-d.lengthDelta)
                                                       : 0);
    std::vector<uint8_t> stream = Compress(raw, d.packing);
    if (stream.empty()) abort();  // zlib takes every setting the description can name
    if (d.damage & kBadAdler) stream.back() ^= 0x01;
    if (d.damage & kTrailingBytes) stream.insert(stream.end(), {0x00, 0xFF, 0x42});

    std::vector<Chunk> chunks;
    chunks.push_back(MakeChunk("IHDR", Header(d)));
    for (const Extra& e : extras)
        if (e.place == 0) chunks.push_back(e.chunk);
    for (const Chunk& chunk : before) chunks.push_back(chunk);
    for (const Extra& e : extras)
        if (e.place == 1) chunks.push_back(e.chunk);
    if (d.flags & kEmptyImageChunk) chunks.push_back(MakeChunk("IDAT", {}));
    const size_t piece = d.imagePiece ? d.imagePiece : stream.size();
    for (size_t at = 0; at < stream.size(); at += piece) {
        const size_t n = stream.size() - at < piece ? stream.size() - at : piece;
        chunks.push_back(MakeChunk("IDAT", std::vector<uint8_t>(stream.begin() + long(at),
                                                                stream.begin() + long(at + n))));
        if (at == 0)
            for (const Extra& e : extras)
                if (e.place == 2) chunks.push_back(e.chunk);
    }
    if (d.flags & kLateTransparency)
        for (const Chunk& chunk : transparencyChunks) chunks.push_back(chunk);
    for (const Extra& e : extras)
        if (e.place == 3) chunks.push_back(e.chunk);
    chunks.push_back(MakeChunk("IEND", {}));
    for (const Extra& e : extras)
        if (e.place == 4) chunks.push_back(e.chunk);

    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    built.file.assign(kSignature, kSignature + 8);
    const size_t badChunk = (d.damage & kBadCrc) ? d.damagedChunk % chunks.size() : SIZE_MAX;
    for (size_t i = 0; i < chunks.size(); ++i) PutChunk(&built.file, chunks[i], i == badChunk);
    if (d.damage & kCut) built.file.resize(d.cut % built.file.size());
    return built;
}

// The samples of a plain picture (one pass, every filter byte 0, no palette and no
// transparency) as the host holds them, from its scan lines.
std::vector<uint8_t> PlainSamples(const Built& built, const PngHeader& header) {
    const Layout layout{uint8_t(header.colourType), uint8_t(header.bitDepth)};
    const int channels = Channels(layout.colourType);
    const size_t rowBytes = RowBytes(header.width, layout);
    const size_t samples = size_t(header.width) * size_t(channels);
    std::vector<uint8_t> out;
    for (uint32_t r = 0; r < header.height; ++r) {
        const uint8_t* row = built.scanLines.data() + r * (rowBytes + 1) + 1;
        for (size_t s = 0; s < samples; ++s) {
            if (layout.depth == 16) {
                const uint16_t v = FileToHost16(uint16_t((row[2 * s] << 8) | row[2 * s + 1]));
                uint8_t bytes[2];
                memcpy(bytes, &v, 2);
                out.insert(out.end(), bytes, bytes + 2);
            } else if (layout.depth == 8) {
                out.push_back(row[s]);
            } else {
                const size_t bit = s * layout.depth;
                const int shift = 8 - layout.depth - int(bit % 8);
                const int value = (row[bit / 8] >> shift) & ((1 << layout.depth) - 1);
                out.push_back(uint8_t(value * 255 / ((1 << layout.depth) - 1)));
            }
        }
    }
    return out;
}

bool IsPlain(const Built& built, const PngHeader& header, size_t scanLineBytes) {
    if (header.interlaced || header.colourType == 3 || built.transparency) return false;
    const Layout layout{uint8_t(header.colourType), uint8_t(header.bitDepth)};
    const size_t stride = RowBytes(header.width, layout) + 1;
    if (scanLineBytes != stride * header.height) return false;
    for (uint32_t r = 0; r < header.height; ++r)
        if (built.scanLines[r * stride] != 0) return false;
    return true;
}

void Check(const Built& built, bool grey) {
    const uint64_t budget = uint64_t(256) << 20;
    HostImage image;
    std::string error;
    const std::vector<uint8_t>& file = built.file;
    const bool taken = DecodePngBytes(file.data(), file.size(), "input.png", grey, budget,
                                      &image, &error);
    if (taken != error.empty()) abort();
    if (!taken) {
        if (!image.pixels.empty() || error.compare(0, 9, "input.png") != 0) abort();
        if (built.valid) abort();  // a good file refused
        return;
    }
    // Whatever was taken passed the checks, so its header is there to compare with.
    PngHeader header;
    std::string reason;
    if (!ReadPngHeader(file.data(), file.size(), file.size(), &header, &reason)) abort();
    if (image.width != int(header.width) || image.height != int(header.height)) abort();
    const int channels = grey ? 1 : DecodedChannels(header, built.transparency);
    if (image.TotalPlanes() != channels) abort();
    if (image.bytesPerSample != (!grey && header.bitDepth == 16 ? 2 : 1)) abort();
    if (image.pixels.size() != size_t(image.RowBytes()) * size_t(image.height)) abort();
    if (!grey && built.valid && IsPlain(built, header, built.scanLines.size()) &&
        image.pixels != PlainSamples(built, header))
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    const Built built = Build(&in);
    Check(built, false);
    Check(built, true);
    return 0;
}
