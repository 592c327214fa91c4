// JPEG reading from a file's bytes. Beyond the sanitizers and the fuzzer's memory
// limit: a picture is refused with a reason or taken whole; one taken, written back and
// read again, has the same layout and the same metadata (its samples change with the
// compression).
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "fuzz_files.h"
#include "print_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint64_t budget = uint64_t(256) << 20;
    const std::string input = FuzzFile("in.jpg"), output = FuzzFile("out.jpg");
    WriteFuzzFile(input, data, size);
    HostImage image;
    PictureMetadata metadata;
    std::string error;
    if (!ReadJpeg(input, budget, &image, &metadata, &error)) {
        if (error.empty()) abort();
        return 0;
    }
    CheckWholePicture(image);
    if (image.bytesPerSample != 1 || image.hasAlpha) abort();
    if (!WriteJpeg(output, image, metadata, 90, &error)) abort();
    HostImage again;
    PictureMetadata againMetadata;
    if (!ReadJpeg(output, budget, &again, &againMetadata, &error)) abort();
    if (!SameLayout(image, again)) abort();
    if (!SameMetadata(metadata, againMetadata) || !againMetadata.warnings.empty()) abort();
    return 0;
}
