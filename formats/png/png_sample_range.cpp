// The 16-bit conversions on their own, for the front-ends that filter 16-bit samples
// as filterhost reads and writes them without taking the rest of the formats.
#include "png_image.h"

uint16_t FileToHost16(uint16_t v) { return uint16_t((uint32_t(v) * 32768u + 32767u) / 65535u); }

uint16_t HostToFile16(uint16_t v) {
    if (v >= 32768) return 65535;
    return uint16_t((uint32_t(v) * 65535u + 16384u) / 32768u);
}
