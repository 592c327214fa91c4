// The fuzzer's bytes taken as the values a target needs, front to back; once they
// run out every value is zero, so that any input is a whole case.
#ifndef KESTRANE_FUZZ_INPUT_H
#define KESTRANE_FUZZ_INPUT_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

struct FuzzInput {
    const uint8_t* data;
    size_t size;

    uint8_t Byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    uint16_t U16() { return uint16_t(Byte() | (Byte() << 8)); }
    int16_t I16() { return int16_t(U16()); }
    uint32_t U32() { return uint32_t(U16()) | (uint32_t(U16()) << 16); }
    int32_t I32() { return int32_t(U32()); }
    bool Flag() { return (Byte() & 1) != 0; }
    // A value in [low, high], both included.
    int Range(int low, int high) { return low + int(U16() % uint32_t(high - low + 1)); }
    double Real() {
        uint64_t bits = uint64_t(U32()) | (uint64_t(U32()) << 32);
        double value;
        memcpy(&value, &bits, sizeof value);
        return value;
    }
    // count bytes (fewer when the input runs out).
    std::vector<uint8_t> Bytes(size_t count) {
        const size_t n = count < size ? count : size;
        std::vector<uint8_t> bytes(data, data + n);
        data += n;
        size -= n;
        return bytes;
    }
    std::vector<uint8_t> Rest() { return Bytes(size); }
};

#endif
