// halftone_check: what the GEGL operation's outputs must be, decoded from PNG.
//
//   halftone_check render INPUT RESULT coarseness scale xOffset yOffset antialias [T,L,B,R]
//     RESULT is INPUT filtered by the engine over the rectangle (rows T..B-1, columns
//     L..R-1; default the whole picture), the pattern at its corner: colour samples
//     thresholded, 16-bit ones through filterhost's conversions, alpha as it was. A
//     RESULT of the rectangle's size holds the rectangle alone (the operation after a
//     crop), else the whole picture with the rest unchanged.
//   halftone_check host RESULT HOST_OUTPUT [T,L,B,R]
//     RESULT (the operation's) shows the colour samples of filterhost's HOST_OUTPUT;
//     alpha equal, but for 16 bits, where the host's alpha has gone through its own
//     conversions there and back.
//   halftone_check same A B
//     A and B hold the same pixels.
//   halftone_check levels RESULT
//     every colour sample of RESULT is empty or full (a render without antialiasing).
//
// Every file is read as 16-bit samples (an 8-bit one as v * 257, as GEGL widens it), in
// its own channels. Exit 0 when everything matches, 1 with the first difference, 2 on
// bad input.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "engine/tone_pass.h"
#include "png_image.h"
#include "render/tone_field.h"

namespace {

struct Picture {
    int width = 0, height = 0, channels = 0;
    bool sixteen = false;  // the file's own depth
    std::vector<uint16_t> samples;
    uint16_t& At(int row, int column, int plane) {
        return samples[(size_t(row) * size_t(width) + size_t(column)) * size_t(channels) +
                       size_t(plane)];
    }
    uint16_t At(int row, int column, int plane) const {
        return samples[(size_t(row) * size_t(width) + size_t(column)) * size_t(channels) +
                       size_t(plane)];
    }
    int ColourPlanes() const { return channels == 2 || channels == 4 ? channels - 1 : channels; }
};

bool Load(const char* path, Picture* picture) {
    picture->sixteen = stbi_is_16_bit(path) != 0;
    stbi_us* data = stbi_load_16(path, &picture->width, &picture->height, &picture->channels, 0);
    if (!data) {
        fprintf(stderr, "halftone_check: cannot read %s: %s\n", path, stbi_failure_reason());
        return false;
    }
    picture->samples.assign(data, data + size_t(picture->width) * size_t(picture->height) *
                                             size_t(picture->channels));
    stbi_image_free(data);
    return true;
}

struct Rect {
    int top = 0, left = 0, bottom = 0, right = 0;
};

bool ParseRect(const char* text, const Picture& picture, Rect* rect) {
    if (!text) {
        *rect = Rect{0, 0, picture.height, picture.width};
        return true;
    }
    if (sscanf(text, "%d,%d,%d,%d", &rect->top, &rect->left, &rect->bottom, &rect->right) != 4 ||
        rect->top < 0 || rect->left < 0 || rect->bottom > picture.height ||
        rect->right > picture.width || rect->top >= rect->bottom || rect->left >= rect->right) {
        fprintf(stderr, "halftone_check: bad rectangle %s\n", text);
        return false;
    }
    return true;
}

// The engine over the rectangle, in the host's sample range.
bool RenderRect(const Picture& input, const ToneParams& params, const Rect& rect,
                Picture* expected) {
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    const int planes = input.channels, bytes = input.sixteen ? 2 : 1;
    std::vector<uint8_t> in(size_t(width) * size_t(height) * size_t(planes) * size_t(bytes));
    std::vector<uint8_t> out(in.size());
    size_t k = 0;
    for (int r = rect.top; r < rect.bottom; ++r)
        for (int c = rect.left; c < rect.right; ++c)
            for (int p = 0; p < planes; ++p, ++k) {
                const uint16_t v = input.At(r, c, p);
                if (bytes == 1) {
                    in[k] = uint8_t(v / 257);
                } else {
                    const uint16_t host = FileToHost16(v);
                    memcpy(&in[k * 2], &host, 2);
                }
            }
    PixelView view;
    view.input = in.data();
    view.output = out.data();
    view.inputColumnBytes = view.outputColumnBytes = ptrdiff_t(planes) * bytes;
    view.inputRowBytes = view.outputRowBytes = view.inputColumnBytes * width;
    view.rect = PixelRect{0, 0, height, width};
    view.planes = planes;
    view.thresholdedPlanes = input.ColourPlanes();
    view.bytesPerSample = bytes;
    const ToneCheckPoint never = {nullptr, nullptr};
    if (RunTonePass(view, ToneFieldOf(params, 1.0), never, DefaultTonePassOptions()) !=
        kTonePassFinished) {
        fprintf(stderr, "halftone_check: the engine did not finish\n");
        return false;
    }
    *expected = input;
    k = 0;
    for (int r = rect.top; r < rect.bottom; ++r)
        for (int c = rect.left; c < rect.right; ++c)
            for (int p = 0; p < input.ColourPlanes(); ++p) {
                const size_t at = (size_t(r - rect.top) * size_t(width) +
                                   size_t(c - rect.left)) *
                                      size_t(planes) +
                                  size_t(p);
                uint16_t host = 0;
                if (bytes == 2) memcpy(&host, &out[at * 2], 2);
                expected->At(r, c, p) = bytes == 1 ? uint16_t(out[at] * 257)
                                                   : HostToFile16(host);
            }
    return true;
}

// The part of whole that result shows: the rectangle when result is of its size.
Rect ShownPart(const Picture& whole, const Picture& result, const Rect& rect) {
    if (result.width == rect.right - rect.left && result.height == rect.bottom - rect.top &&
        (result.width != whole.width || result.height != whole.height))
        return rect;
    return Rect{0, 0, whole.height, whole.width};
}

// result against the part of wanted, sample by sample.
int Compare(const Picture& result, const Picture& wanted, const Rect& part, const char* what) {
    if (result.channels != wanted.channels || result.width != part.right - part.left ||
        result.height != part.bottom - part.top) {
        fprintf(stderr, "halftone_check: %s: %dx%d with %d channels, wanted %dx%d with %d\n",
                what, result.width, result.height, result.channels, part.right - part.left,
                part.bottom - part.top, wanted.channels);
        return 1;
    }
    for (int r = 0; r < result.height; ++r)
        for (int c = 0; c < result.width; ++c)
            for (int p = 0; p < result.channels; ++p) {
                const uint16_t want = wanted.At(r + part.top, c + part.left, p);
                const uint16_t got = result.At(r, c, p);
                if (got != want) {
                    fprintf(stderr,
                            "halftone_check: %s: row %d column %d plane %d is %u, wanted %u\n",
                            what, r, c, p, got, want);
                    return 1;
                }
            }
    return 0;
}

int CheckRender(int argc, char** argv) {
    Picture input, result, expected;
    if (!Load(argv[2], &input) || !Load(argv[3], &result)) return 2;
    ToneParams params;
    params.coarseness = int16_t(atoi(argv[4]));
    params.scale = int16_t(atoi(argv[5]));
    params.xOffset = int16_t(atoi(argv[6]));
    params.yOffset = int16_t(atoi(argv[7]));
    params.antialias = int16_t(atoi(argv[8]) != 0);
    Rect rect;
    if (!ParseRect(argc == 10 ? argv[9] : nullptr, input, &rect)) return 2;
    if (!RenderRect(input, params, rect, &expected)) return 2;
    return Compare(result, expected, ShownPart(input, result, rect), "against the engine");
}

int CheckHost(int argc, char** argv) {
    Picture result, host;
    if (!Load(argv[2], &result) || !Load(argv[3], &host)) return 2;
    Rect rect;
    if (!ParseRect(argc == 5 ? argv[4] : nullptr, host, &rect)) return 2;
    // The host's 16-bit alpha has been to its range and back: the result's, taken there
    // and back too, must give it.
    Picture shown = result;
    if (host.sixteen)
        for (int r = 0; r < shown.height; ++r)
            for (int c = 0; c < shown.width; ++c)
                for (int p = host.ColourPlanes(); p < shown.channels; ++p)
                    shown.At(r, c, p) = HostToFile16(FileToHost16(shown.At(r, c, p)));
    return Compare(shown, host, ShownPart(host, result, rect), "against filterhost");
}

int CheckSame(char** argv) {
    Picture a, b;
    if (!Load(argv[2], &a) || !Load(argv[3], &b)) return 2;
    return Compare(b, a, Rect{0, 0, a.height, a.width}, "second against first");
}

int CheckLevels(char** argv) {
    Picture result;
    if (!Load(argv[2], &result)) return 2;
    for (int r = 0; r < result.height; ++r)
        for (int c = 0; c < result.width; ++c)
            for (int p = 0; p < result.ColourPlanes(); ++p) {
                const uint16_t v = result.At(r, c, p);
                if (v != 0 && v != 65535) {
                    fprintf(stderr, "halftone_check: row %d column %d plane %d is %u\n", r, c, p,
                            v);
                    return 1;
                }
            }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* command = argc >= 2 ? argv[1] : "";
    if (strcmp(command, "render") == 0 && (argc == 9 || argc == 10))
        return CheckRender(argc, argv);
    if (strcmp(command, "host") == 0 && (argc == 4 || argc == 5)) return CheckHost(argc, argv);
    if (strcmp(command, "same") == 0 && argc == 4) return CheckSame(argv);
    if (strcmp(command, "levels") == 0 && argc == 3) return CheckLevels(argv);
    fprintf(stderr, "usage: halftone_check render|host|same|levels ... (see its source)\n");
    return 2;
}
