// plane_render_check INPUT FILTERED [coarseness scale xOffset yOffset antialias]
//
// For pictures of every format and depth filterhost reads (PNG, TIFF, JPEG; 8 or 16
// bits; grey, RGB or CMYK, with or without alpha): reads both with filterhost's
// readers, built natively, renders each colour plane of INPUT on its own as a grey
// picture with the native engine, and compares it with that plane of FILTERED; alpha
// must come back as it was. Both are read in the host's convention (a CMYK plane with
// full scale meaning no ink), the one the module sees. Exit 0 when every sample is
// identical, 1 on the first difference, 2 on bad input.
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "check_field.h"
#include "picture_io.h"

namespace {

bool ReadOrSay(const char* path, HostImage* image) {
    PictureMetadata metadata;
    std::string error;
    if (ReadPicture(path, kNoMemoryLimit, image, &metadata, &error)) return true;
    fprintf(stderr, "plane_render_check: %s\n", error.c_str());
    return false;
}

// One plane of the picture as a grey picture of the same depth.
HostImage PlaneOf(const HostImage& image, int plane) {
    HostImage grey;
    grey.width = image.width;
    grey.height = image.height;
    grey.colourPlanes = 1;
    grey.bytesPerSample = image.bytesPerSample;
    grey.pixels.resize(size_t(grey.RowBytes()) * size_t(grey.height));
    for (int row = 0; row < image.height; ++row)
        for (int column = 0; column < image.width; ++column)
            SetSample(&grey, row, column, 0, GetSample(image, row, column, plane));
    return grey;
}

bool RenderGrey(const HostImage& grey, const ToneParams& params, HostImage* rendered) {
    *rendered = grey;
    PixelView view;
    view.input = grey.pixels.data();
    view.inputRowBytes = grey.RowBytes();
    view.inputColumnBytes = grey.PixelBytes();
    view.output = rendered->pixels.data();
    view.outputRowBytes = view.inputRowBytes;
    view.outputColumnBytes = view.inputColumnBytes;
    view.rect = PixelRect{0, 0, grey.height, grey.width};
    view.planes = 1;
    view.thresholdedPlanes = 1;
    view.bytesPerSample = grey.bytesPerSample;
    return RunTonePass(view, FieldOfParams(params), ToneCheckPoint{nullptr, nullptr},
                       DefaultTonePassOptions()) == kTonePassFinished;
}

// The first pixel where plane of filtered differs from expected (a grey picture).
bool PlaneMatches(const HostImage& expected, const HostImage& filtered, int plane,
                  const char* what) {
    for (int row = 0; row < filtered.height; ++row)
        for (int column = 0; column < filtered.width; ++column) {
            const uint32_t want = GetSample(expected, row, column, 0);
            const uint32_t got = GetSample(filtered, row, column, plane);
            if (want == got) continue;
            fprintf(stderr,
                    "plane_render_check: plane %d (%s) differs first at row %d column %d: "
                    "expected %u, module %u\n",
                    plane, what, row, column, want, got);
            return false;
        }
    return true;
}

bool SameLayout(const HostImage& a, const HostImage& b) {
    return a.width == b.width && a.height == b.height && a.colourPlanes == b.colourPlanes &&
           a.hasAlpha == b.hasAlpha && a.bytesPerSample == b.bytesPerSample;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 8) {
        fprintf(stderr,
                "usage: plane_render_check INPUT FILTERED "
                "[coarseness scale xOffset yOffset antialias]\n");
        return 2;
    }
    HostImage input, filtered;
    if (!ReadOrSay(argv[1], &input) || !ReadOrSay(argv[2], &filtered)) return 2;
    if (!SameLayout(input, filtered)) {
        fprintf(stderr, "plane_render_check: the two pictures differ in size or layout\n");
        return 1;
    }
    const ToneParams params = ParamsOfArguments(argc - 3, argv + 3);
    for (int plane = 0; plane < input.colourPlanes; ++plane) {
        HostImage rendered;
        if (!RenderGrey(PlaneOf(input, plane), params, &rendered)) {
            fprintf(stderr, "plane_render_check: the native render failed\n");
            return 2;
        }
        if (!PlaneMatches(rendered, filtered, plane, "native render of the input's plane"))
            return 1;
    }
    if (input.hasAlpha && !PlaneMatches(PlaneOf(input, input.colourPlanes), filtered,
                                        input.colourPlanes, "alpha, as the input has it"))
        return 1;
    if (input.pixels == filtered.pixels) {
        fprintf(stderr, "plane_render_check: the picture came back unchanged\n");
        return 1;
    }
    printf(
        "plane_render_check: %d colour planes%s of %dx%d at %d bits equal the native "
        "render\n",
        input.colourPlanes, input.hasAlpha ? " and alpha" : "", input.width, input.height,
        8 * input.bytesPerSample);
    return 0;
}
