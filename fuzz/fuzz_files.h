// The readers of TIFF and JPEG take a file by its path: each target writes its input
// into a file of its own process in memory-backed storage (/dev/shm when there is one)
// and reads it from there. Also the comparisons the round-trip targets share.
#ifndef KESTRANE_FUZZ_FILES_H
#define KESTRANE_FUZZ_FILES_H

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "picture_metadata.h"
#include "png_image.h"

// A file name of this process's own, removed when it ends.
inline std::string FuzzFile(const std::string& name) {
    static const std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    struct Files {
        std::vector<std::string> paths;
        ~Files() {
            for (const std::string& p : paths) remove(p.c_str());
        }
    };
    static Files files;
    const std::string path = folder + "/kestrane_fuzz_" + std::to_string(getpid()) + "_" + name;
    if (std::find(files.paths.begin(), files.paths.end(), path) == files.paths.end())
        files.paths.push_back(path);
    return path;
}

inline void WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file || fwrite(data, 1, size, file) != size || fclose(file) != 0) abort();
}

// A picture taken is whole: its sides, its layout and as many bytes as they need.
inline void CheckWholePicture(const HostImage& image) {
    if (image.width <= 0 || image.height <= 0) abort();
    if (image.colourPlanes != 1 && image.colourPlanes != 3 && image.colourPlanes != 4) abort();
    if (image.bytesPerSample != 1 && image.bytesPerSample != 2) abort();
    if (image.pixels.size() != size_t(image.RowBytes()) * size_t(image.height)) abort();
}

inline bool SameLayout(const HostImage& a, const HostImage& b) {
    return a.width == b.width && a.height == b.height && a.colourPlanes == b.colourPlanes &&
           a.hasAlpha == b.hasAlpha && a.bytesPerSample == b.bytesPerSample;
}

inline bool SameResolution(const PictureResolution& a, const PictureResolution& b) {
    if (a.known != b.known) return false;
    return !a.known || (a.unit == b.unit && a.x == b.x && a.y == b.y);
}

// The texts as (keyword, value) pairs in an order of their own, to compare lists
// whose order a format does not keep.
inline std::vector<std::pair<std::string, std::string>> SortedTexts(
    const std::vector<PictureText>& texts) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const PictureText& t : texts) pairs.emplace_back(t.keyword, t.value);
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

inline bool SameMetadata(const PictureMetadata& a, const PictureMetadata& b) {
    return a.iccProfile == b.iccProfile && SameResolution(a.resolution, b.resolution) &&
           SortedTexts(a.texts) == SortedTexts(b.texts);
}

#endif
