// TIFF reading from a file's bytes. Beyond the sanitizers and the fuzzer's memory
// limit (no file makes the reader hold more than its budget): a picture is refused
// with a reason or taken whole; one taken, written back and read again, is the same
// picture with the same metadata.
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "fuzz_files.h"
#include "print_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint64_t budget = uint64_t(256) << 20;
    const std::string input = FuzzFile("in.tif"), output = FuzzFile("out.tif");
    WriteFuzzFile(input, data, size);
    HostImage image;
    PictureMetadata metadata;
    std::string error;
    if (!ReadTiff(input, budget, &image, &metadata, &error)) {
        if (error.empty()) abort();
        return 0;
    }
    CheckWholePicture(image);
    if (!WriteTiff(output, image, metadata, &error)) abort();
    HostImage again;
    PictureMetadata againMetadata;
    if (!ReadTiff(output, budget, &again, &againMetadata, &error)) abort();
    if (!SameLayout(image, again) || again.pixels != image.pixels) abort();
    if (!SameMetadata(metadata, againMetadata) || !againMetadata.warnings.empty()) abort();
    return 0;
}
