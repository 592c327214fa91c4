#include "png_metadata.h"

#include <stdio.h>
#include <string.h>

#include <zlib.h>

#include "metadata_table.h"

namespace {

const size_t kSignatureBytes = 8;
const size_t kMaxInflated = 64 << 20;  // a profile larger than this is left out

uint32_t BigEndian32(const uint8_t* at) {
    return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | at[3];
}

void Put32(std::vector<uint8_t>* out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(uint8_t(v >> shift));
}

// At most limit bytes (and a buffer more): a stream that holds more is refused.
bool Inflate(const uint8_t* data, size_t size, size_t limit, std::string* out) {
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = uInt(size);
    char buffer[16384];
    int status = Z_OK;
    while (status == Z_OK && out->size() <= limit) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        out->append(buffer, sizeof buffer - stream.avail_out);
        if (status == Z_BUF_ERROR && stream.avail_in == 0) break;
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END && out->size() <= limit;
}

std::string Deflated(const std::string& text) {
    uLongf size = compressBound(uLong(text.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&out[0]), &size,
                  reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()), 9) != Z_OK)
        return std::string();
    out.resize(size);
    return out;
}

// Latin-1 to UTF-8 (tEXt and zTXt hold Latin-1), and whether UTF-8 text is ASCII.
std::string Utf8OfLatin1(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += char(c);
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool IsAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// "keyword\0rest": the keyword and where the rest starts.
bool SplitKeyword(const std::string& data, std::string* keyword, size_t* rest) {
    const size_t zero = data.find('\0');
    if (zero == std::string::npos || zero == 0 || zero > 79) return false;
    *keyword = data.substr(0, zero);
    *rest = zero + 1;
    return true;
}

// What the chunks read so far hold, and what was left out of them.
struct ChunkReading {
    PictureMetadata* metadata;
    size_t textBytes = 0;
    int textsLeftOut = 0;
    bool resolutionOutOfRange = false;
};

void AddText(ChunkReading* reading, const std::string& keyword, const std::string& value) {
    if (value.size() > kMaxTextBytes - reading->textBytes) {
        ++reading->textsLeftOut;
        return;
    }
    reading->textBytes += value.size();
    reading->metadata->texts.push_back(PictureText{StandardKeyword(keyword), value});
}

// A compressed text within what the texts may still take; counted as left out when it
// inflates to more.
void AddInflatedText(ChunkReading* reading, const std::string& keyword, const uint8_t* data,
                     size_t size, bool latin1) {
    std::string text;
    const size_t room = kMaxTextBytes - reading->textBytes;
    if (Inflate(data, size, room, &text))
        AddText(reading, keyword, latin1 ? Utf8OfLatin1(text) : text);
    else if (text.size() > room)
        ++reading->textsLeftOut;
}

void TakeChunk(const char* type, const std::string& data, ChunkReading* reading) {
    PictureMetadata* metadata = reading->metadata;
    std::string keyword, text;
    size_t rest = 0;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data.data());
    if (!memcmp(type, "pHYs", 4) && data.size() == 9) {
        metadata->resolution = ResolutionFromPixelsPerMetre(
            BigEndian32(bytes), BigEndian32(bytes + 4), bytes[8] == 1);
        reading->resolutionOutOfRange = !metadata->resolution.known && BigEndian32(bytes) > 0 &&
                                        BigEndian32(bytes + 4) > 0;
    } else if (!memcmp(type, "iCCP", 4) && SplitKeyword(data, &keyword, &rest) &&
               rest + 1 < data.size() &&
               Inflate(bytes + rest + 1, data.size() - rest - 1, kMaxInflated, &text)) {
        metadata->iccProfile.assign(text.begin(), text.end());
    } else if (!memcmp(type, "tEXt", 4) && SplitKeyword(data, &keyword, &rest)) {
        AddText(reading, keyword, Utf8OfLatin1(data.substr(rest)));
    } else if (!memcmp(type, "zTXt", 4) && SplitKeyword(data, &keyword, &rest) &&
               rest < data.size()) {
        AddInflatedText(reading, keyword, bytes + rest + 1, data.size() - rest - 1, true);
    } else if (!memcmp(type, "iTXt", 4) && SplitKeyword(data, &keyword, &rest) &&
               rest + 2 <= data.size()) {
        // Compression flag and method, then the language tag and translated keyword.
        const bool compressed = data[rest] == 1;
        const size_t language = data.find('\0', rest + 2);
        const size_t translated = language == std::string::npos ? language
                                                                : data.find('\0', language + 1);
        if (translated == std::string::npos) return;
        if (!compressed)
            AddText(reading, keyword, data.substr(translated + 1));
        else
            AddInflatedText(reading, keyword, bytes + translated + 1,
                            data.size() - translated - 1, false);
    }
}

// The warnings of what was left out, naming the file.
void WarnOfLeftOut(const ChunkReading& reading, const std::string& name) {
    if (reading.textsLeftOut > 0)
        reading.metadata->warnings.push_back(
            name + ": " + std::to_string(reading.textsLeftOut) +
            " text chunk(s) left out: a picture's texts may hold " +
            std::to_string(kMaxTextBytes >> 20) + " MiB in all");
    if (reading.resolutionOutOfRange)
        reading.metadata->warnings.push_back(
            name + ": its resolution (pHYs) is beyond what PNG allows and is left out");
}

void AppendChunk(std::vector<uint8_t>* out, const char type[4], const std::string& data) {
    Put32(out, uint32_t(data.size()));
    const size_t typeAt = out->size();
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), data.begin(), data.end());
    Put32(out, uint32_t(crc32(0L, out->data() + typeAt, uInt(4 + data.size()))));
}

}  // namespace

void ParsePngMetadata(const uint8_t* data, size_t size, PictureMetadata* metadata,
                      const std::string& name) {
    ChunkReading reading;
    reading.metadata = metadata;
    size_t at = kSignatureBytes;
    while (at + 12 <= size) {
        const uint32_t length = BigEndian32(data + at);
        if (length > size - at - 12) break;
        const char* type = reinterpret_cast<const char*>(data + at + 4);
        TakeChunk(type, std::string(reinterpret_cast<const char*>(data + at + 8), length),
                  &reading);
        if (!memcmp(type, "IEND", 4)) break;
        at += 12 + size_t(length);
    }
    WarnOfLeftOut(reading, name);
}

bool ReadPngMetadata(const std::string& path, PictureMetadata* metadata) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return false;
    ChunkReading reading;
    reading.metadata = metadata;
    // Chunk by chunk, skipping the picture data: only the small chunks are read.
    uint8_t head[8];
    bool good = fread(head, 1, 8, file) == 8;
    while (good && fread(head, 1, 8, file) == 8) {
        const uint32_t length = BigEndian32(head);
        const bool wanted = !memcmp(head + 4, "iCCP", 4) || !memcmp(head + 4, "pHYs", 4) ||
                            !memcmp(head + 4, "tEXt", 4) || !memcmp(head + 4, "zTXt", 4) ||
                            !memcmp(head + 4, "iTXt", 4);
        if (!memcmp(head + 4, "IEND", 4)) break;
        if (wanted && length <= kMaxInflated) {
            std::string data(length, '\0');
            good = fread(&data[0], 1, length, file) == length && fseek(file, 4, SEEK_CUR) == 0;
            if (good) TakeChunk(reinterpret_cast<const char*>(head + 4), data, &reading);
        } else {
            good = fseek(file, long(length) + 4, SEEK_CUR) == 0;
        }
    }
    fclose(file);
    WarnOfLeftOut(reading, path);
    return good;
}

std::vector<uint8_t> PngMetadataChunks(const PictureMetadata& metadata) {
    std::vector<uint8_t> out;
    if (!metadata.iccProfile.empty()) {
        const std::string profile(metadata.iccProfile.begin(), metadata.iccProfile.end());
        AppendChunk(&out, "iCCP", std::string("ICC profile\0\0", 13) + Deflated(profile));
    }
    if (metadata.resolution.known) {
        uint32_t x = 0, y = 0;
        bool metre = false;
        PixelsPerMetre(metadata.resolution, &x, &y, &metre);
        std::vector<uint8_t> data;
        Put32(&data, x);
        Put32(&data, y);
        data.push_back(metre ? 1 : 0);
        AppendChunk(&out, "pHYs", std::string(data.begin(), data.end()));
    }
    for (const PictureText& text : metadata.texts) {
        // A keyword PNG cannot hold (its 0 would end it early) is left out.
        if (text.keyword.empty() || text.keyword.size() > 79 ||
            text.keyword.find('\0') != std::string::npos)
            continue;
        // ASCII goes into tEXt, anything else into an uncompressed iTXt (UTF-8).
        if (IsAscii(text.value))
            AppendChunk(&out, "tEXt", text.keyword + std::string(1, '\0') + text.value);
        else
            AppendChunk(&out, "iTXt", text.keyword + std::string("\0\0\0\0\0", 5) + text.value);
    }
    return out;
}
