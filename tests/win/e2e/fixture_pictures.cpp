// fixture_pictures FOLDER [big]: writes the pictures that both modules filter in the
// width comparison, in every layout and depth the host reads: grey, grey with alpha,
// RGB and RGBA, 8 and 16 bits. Their samples sweep the whole range (the ramp of the
// render fixture), so that every halftone level shows. With "big", the strips of the
// big document comparison instead: 40,000 pixels wide or tall, and one just below
// 30,000 for the old host.
#include <stdio.h>

#include <string>
#include <vector>

#include "picture.h"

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

const Picture kBigPictures[] = {
    {"wide8", 64, 40000, 3, false, 1},
    {"tall8", 40000, 64, 3, false, 1},
    {"below8", 16, 29000, 3, false, 1},
};

uint32_t RampSample(int row, int column, int plane, uint32_t full) {
    return uint32_t((row * 131 + column * 29 + plane * 71) * (full / 255 + 1)) % (full + 1);
}

HostImage Ramp(const Picture& p) {
    return PictureFromFormula(p.columns, p.rows, p.colourPlanes + (p.alpha ? 1 : 0),
                              p.bytesPerSample, RampSample);
}

}  // namespace

int main(int argc, char** argv) {
    const bool big = argc == 3 && std::string(argv[2]) == "big";
    if (argc != 2 && !big) {
        fprintf(stderr, "usage: fixture_pictures FOLDER [big]\n");
        return 2;
    }
    const Picture* first = big ? kBigPictures : kPictures;
    const size_t count = big ? sizeof kBigPictures / sizeof *kBigPictures
                             : sizeof kPictures / sizeof *kPictures;
    for (const Picture& p : std::vector<Picture>(first, first + count)) {
        const std::string path = std::string(argv[1]) + "\\" + p.name + ".png";
        std::string error;
        if (!WritePng(path, Ramp(p), &error)) {
            fprintf(stderr, "fixture_pictures: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
