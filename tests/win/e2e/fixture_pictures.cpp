// fixture_pictures FOLDER: writes the pictures that both modules filter in the
// width comparison, in every layout and depth the host reads: grey, grey with alpha,
// RGB and RGBA, 8 and 16 bits. Their samples sweep the whole range (the ramp of the
// render fixture), so that every halftone level shows.
#include <stdio.h>

#include <string>

#include "png_image.h"

namespace {

struct Picture {
    const char* name;
    int rows;
    int columns;
    int colourPlanes;
    bool alpha;
    int bytesPerSample;
};

const Picture kPictures[] = {
    {"rgb8", 61, 83, 3, false, 1},   {"grey8", 47, 52, 1, false, 1},
    {"greya8", 47, 52, 1, true, 1},  {"rgba8", 47, 52, 3, true, 1},
    {"grey16", 39, 44, 1, false, 2}, {"rgb16", 39, 44, 3, false, 2},
    {"rgba16", 39, 44, 3, true, 2},
};

HostImage Ramp(const Picture& p) {
    HostImage image;
    image.width = p.columns;
    image.height = p.rows;
    image.colourPlanes = p.colourPlanes;
    image.hasAlpha = p.alpha;
    image.bytesPerSample = p.bytesPerSample;
    image.pixels.assign(size_t(image.RowBytes()) * size_t(image.height), 0);
    const uint32_t full = p.bytesPerSample == 2 ? 32768u : 255u;
    for (int r = 0; r < image.height; ++r)
        for (int c = 0; c < image.width; ++c)
            for (int plane = 0; plane < image.TotalPlanes(); ++plane)
                SetSample(&image, r, c, plane,
                          uint32_t((r * 131 + c * 29 + plane * 71) * (full / 255 + 1)) %
                              (full + 1));
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: fixture_pictures FOLDER\n");
        return 2;
    }
    for (const Picture& p : kPictures) {
        const std::string path = std::string(argv[1]) + "\\" + p.name + ".png";
        std::string error;
        if (!WritePng(path, Ramp(p), &error)) {
            fprintf(stderr, "fixture_pictures: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
