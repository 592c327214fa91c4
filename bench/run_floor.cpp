// What a single run of the host cannot go below besides Wine's start and the plug-in's
// pass: reading the picture's file into fresh memory and inflating its image data once,
// and deflating and writing the host's output on every core, as the PNG writer does.
// Prints both in milliseconds; scripts/bench.sh adds the start of a program that does
// nothing and the pass from the host's own report, and sets the sum beside the run.
//
//   run_floor INPUT.png OUTPUT.png SCRATCH.png
//
// OUTPUT.png is what the host wrote for INPUT.png; SCRATCH.png is written and removed.
#include <stdio.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "png_check.h"
#include "png_image.h"
#include "png_inflate.h"

namespace {

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The file in fresh memory and its image data inflated once, as the reader does.
bool ReadAndInflate(const char* path, std::string* error) {
    FILE* file = fopen(path, "rb");
    if (!file) {
        *error = std::string("cannot open ") + path;
        return false;
    }
    fseek(file, 0, SEEK_END);
    const long size = ftell(file);
    fseek(file, 0, SEEK_SET);
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size_t(size)]);
    const bool read = fread(bytes.get(), 1, size_t(size), file) == size_t(size);
    fclose(file);
    PngHeader header;
    std::vector<PngDataPart> parts;
    bool transparency = false;
    if (!read || !ReadPngHeader(bytes.get(), size_t(size), size_t(size), &header, error) ||
        !WalkPngChunks(bytes.get(), size_t(size), &parts, &transparency, error))
        return false;
    std::unique_ptr<uint8_t[]> picture(new uint8_t[size_t(FilteredImageBytes(header))]);
    return InflatePngDataOnce(bytes.get(), parts, header, picture.get(), error);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: run_floor INPUT.png OUTPUT.png SCRATCH.png\n");
        return 2;
    }
    std::string error;
    HostImage output;
    if (!ReadPng(argv[2], &output, &error)) {
        fprintf(stderr, "run_floor: %s\n", error.c_str());
        return 1;
    }
    const auto readStart = std::chrono::steady_clock::now();
    if (!ReadAndInflate(argv[1], &error)) {
        fprintf(stderr, "run_floor: %s\n", error.c_str());
        return 1;
    }
    const double readMs = MsSince(readStart);
    const auto writeStart = std::chrono::steady_clock::now();
    if (!WritePng(argv[3], output, &error)) {
        fprintf(stderr, "run_floor: %s\n", error.c_str());
        return 1;
    }
    const double writeMs = MsSince(writeStart);
    remove(argv[3]);
    printf("read_inflate_ms=%.3f\ndeflate_write_ms=%.3f\n", readMs, writeMs);
    return 0;
}
