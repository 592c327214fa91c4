// render_check INPUT.png FILTERED.png [coarseness scale xOffset yOffset antialias]
//
// Renders the whole of an 8-bit INPUT.png with the native build of the engine and
// compares every byte with FILTERED.png, which the Windows module produced from the
// same input. Exit 0 when they are identical, 1 on the first difference, 2 on bad
// input. The native and the Windows builds must compute the same bits.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "params/tone_params.h"
#include "render/render_tone.h"

namespace {

struct Picture {
    int width = 0, height = 0, channels = 0;
    std::vector<uint8_t> pixels;
};

bool LoadPicture(const char* path, Picture* picture) {
    unsigned char* data = stbi_load(path, &picture->width, &picture->height, &picture->channels,
                                    0);
    if (!data) return false;
    picture->pixels.assign(data,
                           data + size_t(picture->width) * picture->height * picture->channels);
    stbi_image_free(data);
    return true;
}

// The engine over the whole picture, as a host delivers it with the alpha channel
// counted in planes.
std::vector<uint8_t> RenderNatively(const Picture& input, ToneParams params) {
    std::vector<uint8_t> inputCopy = input.pixels;
    std::vector<uint8_t> output = input.pixels;
    ToneParams* block = &params;
    FilterRecord record;
    memset(&record, 0, sizeof record);
    record.parameters = reinterpret_cast<Handle>(&block);
    record.imageSize = {int16_t(input.height), int16_t(input.width)};
    record.wholeSize = record.imageSize;
    record.planes = int16_t(input.channels);
    record.imageMode = input.channels >= 3 ? plugInModeRGBColor : plugInModeGrayScale;
    record.filterRect = {0, 0, int16_t(input.height), int16_t(input.width)};
    record.inData = inputCopy.data();
    record.outData = output.data();
    record.inRowBytes = record.outRowBytes = input.width * input.channels;
    record.inColumnBytes = record.outColumnBytes = input.channels;
    int16_t result = 0;
    FilterGlobals globals;
    memset(&globals, 0, sizeof globals);
    globals.result = &result;
    globals.filterRecord = &record;
    globals.renderRect = record.filterRect;
    RenderTone(&globals);
    if (result != noErr) {
        fprintf(stderr, "render_check: the native render failed with %d\n", result);
        exit(2);
    }
    return output;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 8) {
        fprintf(stderr,
                "usage: render_check INPUT.png FILTERED.png "
                "[coarseness scale xOffset yOffset antialias]\n");
        return 2;
    }
    Picture input, filtered;
    if (!LoadPicture(argv[1], &input) || !LoadPicture(argv[2], &filtered)) {
        fprintf(stderr, "render_check: cannot read %s or %s\n", argv[1], argv[2]);
        return 2;
    }
    if (input.width != filtered.width || input.height != filtered.height ||
        input.channels != filtered.channels) {
        fprintf(stderr, "render_check: the two pictures differ in size or layout\n");
        return 1;
    }
    ToneParams params;
    SetDefaultParams(&params);
    if (argc == 8) {
        params.coarseness = int16_t(atoi(argv[3]));
        params.scale = int16_t(atoi(argv[4]));
        params.xOffset = int16_t(atoi(argv[5]));
        params.yOffset = int16_t(atoi(argv[6]));
        params.antialias = int16_t(atoi(argv[7]));
    }
    const std::vector<uint8_t> expected = RenderNatively(input, params);
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] != filtered.pixels[i]) {
            const size_t pixel = i / size_t(input.channels);
            fprintf(stderr,
                    "render_check: first difference at row %zu column %zu plane %zu: "
                    "native %d, module %d\n",
                    pixel / size_t(input.width), pixel % size_t(input.width),
                    i % size_t(input.channels), expected[i], filtered.pixels[i]);
            return 1;
        }
    }
    if (expected == input.pixels) {
        fprintf(stderr, "render_check: the render left the picture unchanged\n");
        return 1;
    }
    printf("render_check: %zu bytes identical\n", expected.size());
    return 0;
}
