// The host's PNG reading from a file's bytes: the checks before decoding, then the
// decoder. Beyond the sanitizers: an image is either refused with a reason or taken
// whole, with as many bytes as its size and layout need.
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "png_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The fuzzer's own budget: a file may declare far more than it may hold here.
    const uint64_t budget = uint64_t(256) << 20;
    for (bool grey : {false, true}) {
        HostImage image;
        std::string error;
        const bool taken = DecodePngBytes(data, size, "input.png", grey, budget, &image, &error);
        if (taken != error.empty()) abort();
        if (!taken) {
            if (!image.pixels.empty()) abort();
            continue;
        }
        if (image.width <= 0 || image.height <= 0) abort();
        if (grey && (image.colourPlanes != 1 || image.hasAlpha || image.bytesPerSample != 1))
            abort();
        if (image.pixels.size() != size_t(image.RowBytes()) * size_t(image.height)) abort();
    }
    return 0;
}
