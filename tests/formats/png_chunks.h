// PNG files written by hand for the reader's tests: big-endian numbers and chunks with
// their CRC, so that a test can build exactly the file it needs.
#ifndef KESTRANE_TESTS_PNG_CHUNKS_H
#define KESTRANE_TESTS_PNG_CHUNKS_H

#include <stdint.h>

#include <vector>

#include <zlib.h>

using Bytes = std::vector<uint8_t>;

inline void Put32(Bytes* out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(uint8_t(v >> shift));
}

inline void PutChunk(Bytes* out, const char* type, const Bytes& data) {
    Put32(out, uint32_t(data.size()));
    const size_t start = out->size();
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), data.begin(), data.end());
    Put32(out, uint32_t(crc32(0, out->data() + start, uInt(4 + data.size()))));
}

#endif
