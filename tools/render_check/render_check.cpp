// render_check INPUT.png FILTERED.png [coarseness scale xOffset yOffset antialias [T,L,B,R]]
//
// Renders the whole of an 8-bit INPUT.png with the native build of the engine and
// compares every byte with FILTERED.png, which the Windows module produced from the
// same input. With a rectangle (a selection: rows T..B-1, columns L..R-1) only the
// pixels inside it are rendered, the pattern starting at its corner as the module
// renders a selection; the rest must be the input's. Exit 0 when they are identical, 1 on the first difference, 2 on bad
// input. The native and the Windows builds must compute the same bits.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "check_field.h"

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

struct Selection {
    int top = 0, left = 0, bottom = 0, right = 0;
};

// The engine over the selection of the picture, packed rows of interleaved pixels; an
// alpha channel (grey+alpha, RGB+alpha) keeps its values, as the module leaves it.
std::vector<uint8_t> RenderNatively(const Picture& input, const ToneParams& params,
                                    const Selection& selection) {
    std::vector<uint8_t> output = input.pixels;
    PixelView view;
    const size_t corner = (size_t(selection.top) * size_t(input.width) +
                           size_t(selection.left)) *
                          size_t(input.channels);
    view.input = input.pixels.data() + corner;
    view.inputRowBytes = ptrdiff_t(input.width) * input.channels;
    view.inputColumnBytes = input.channels;
    view.output = output.data() + corner;
    view.outputRowBytes = view.inputRowBytes;
    view.outputColumnBytes = view.inputColumnBytes;
    view.rect = PixelRect{0, 0, selection.bottom - selection.top,
                          selection.right - selection.left};
    view.planes = input.channels;
    view.thresholdedPlanes = (input.channels == 2 || input.channels == 4) ? input.channels - 1
                                                                          : input.channels;
    view.bytesPerSample = 1;
    const TonePassResult result = RunTonePass(
        view, FieldOfParams(params), ToneCheckPoint{nullptr, nullptr}, DefaultTonePassOptions());
    if (result != kTonePassFinished) {
        fprintf(stderr, "render_check: the native render failed (%d)\n", int(result));
        exit(2);
    }
    return output;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 8 && argc != 9) {
        fprintf(stderr,
                "usage: render_check INPUT.png FILTERED.png "
                "[coarseness scale xOffset yOffset antialias [TOP,LEFT,BOTTOM,RIGHT]]\n");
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
    const ToneParams params = ParamsOfArguments(argc >= 8 ? 5 : 0, argv + 3);
    Selection selection;
    selection.bottom = input.height;
    selection.right = input.width;
    if (argc == 9 && (sscanf(argv[8], "%d,%d,%d,%d", &selection.top, &selection.left,
                             &selection.bottom, &selection.right) != 4 ||
                      selection.top < 0 || selection.left < 0 ||
                      selection.bottom > input.height || selection.right > input.width ||
                      selection.top >= selection.bottom || selection.left >= selection.right)) {
        fprintf(stderr, "render_check: bad selection %s\n", argv[8]);
        return 2;
    }
    const std::vector<uint8_t> expected = RenderNatively(input, params, selection);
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
