// picture_tool: the pictures of the GIMP tests and what their outputs are held to.
//
//   picture_tool make OUT.png WIDTH HEIGHT CHANNELS DEPTH SEED
//       a PNG of 1 to 4 channels (grey, grey+alpha, RGB, RGBA) in 8 or 16 bits: smooth
//       ramps under noise over the whole range of each sample, alpha included (fully
//       transparent pixels keep colours)
//   picture_tool mask OUT.png WIDTH HEIGHT
//       an 8-bit grey selection of two overlapping ellipses off the origin, 255 inside
//       and 0 outside; prints its bounds T,L,B,R
//   picture_tool render IN.png OUT.png COARSENESS SCALE XOFFSET YOFFSET ANTIALIAS [T,L,B,R
//                [MASK.png]]
//       the engine's render of IN (only rows T..B-1 and columns L..R-1 with a
//       rectangle, the pattern anchored at its corner; of those only the pixels a mask
//       selects), every other sample as it was
//   picture_tool same A.png B.png [--plugin-range]
//       exit 0 when the decoded pictures have the same size, layout and samples; with
//       --plugin-range 16-bit samples are compared in the plug-in's range 0..32768, as
//       filterhost hands them to the plug-in and back
//   picture_tool contains SCREENSHOT.png PICTURE.png
//       exit 0 when the 8-bit RGB picture appears, every pixel exact, somewhere in the
//       screenshot (its colour channels), and prints where
//   picture_tool time WIDTH HEIGHT CHANNELS DEPTH ANTIALIAS
//       milliseconds of the engine's pass over such a picture in memory (best of five)
// Exit 1 on a difference, 2 on bad input.
// stb_image's code is the one the formats library links (its PNG reader's fallback).
#include <stb_image.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "png_image.h"
#include "render/tone_field.h"

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    int channels = 0;
    int depth = 8;
    std::vector<uint16_t> samples;  // raw file values, row by row
};

size_t SampleCount(const Picture& p) { return size_t(p.width) * p.height * p.channels; }

bool Load(const char* path, Picture* picture) {
    FILE* file = fopen(path, "rb");
    if (!file) return false;
    std::vector<stbi_uc> bytes;
    stbi_uc block[65536];
    for (size_t n; (n = fread(block, 1, sizeof block, file)) > 0;)
        bytes.insert(bytes.end(), block, block + n);
    fclose(file);
    const int size = int(bytes.size());
    picture->depth = stbi_is_16_bit_from_memory(bytes.data(), size) ? 16 : 8;
    int& w = picture->width;
    int& h = picture->height;
    int& c = picture->channels;
    if (picture->depth == 16) {
        stbi_us* data = stbi_load_16_from_memory(bytes.data(), size, &w, &h, &c, 0);
        if (!data) return false;
        picture->samples.assign(data, data + SampleCount(*picture));
        stbi_image_free(data);
    } else {
        stbi_uc* data = stbi_load_from_memory(bytes.data(), size, &w, &h, &c, 0);
        if (!data) return false;
        picture->samples.assign(data, data + SampleCount(*picture));
        stbi_image_free(data);
    }
    return true;
}

void PutChunk(FILE* file, const char* type, const std::vector<uint8_t>& data) {
    const uint32_t length = uint32_t(data.size());
    const uint8_t head[8] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
                             uint8_t(length),       uint8_t(type[0]),      uint8_t(type[1]),
                             uint8_t(type[2]),      uint8_t(type[3])};
    fwrite(head, 1, 8, file);
    if (!data.empty()) fwrite(data.data(), 1, data.size(), file);
    uLong crc = crc32(0, head + 4, 4);
    if (!data.empty()) crc = crc32(crc, data.data(), uInt(data.size()));
    const uint8_t tail[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8),
                             uint8_t(crc)};
    fwrite(tail, 1, 4, file);
}

// Signature, header, the rows unfiltered in one deflated stream, end: nothing else, so
// that every reader sees the same samples and no colour information.
bool Save(const char* path, const Picture& p) {
    static const uint8_t kColourTypes[5] = {0, 0, 4, 2, 6};
    const int bytes = p.depth / 8;
    std::vector<uint8_t> raw;
    raw.reserve((size_t(p.width) * p.channels * bytes + 1) * p.height);
    size_t i = 0;
    for (int row = 0; row < p.height; ++row) {
        raw.push_back(0);
        for (int s = 0; s < p.width * p.channels; ++s, ++i) {
            if (bytes == 2) raw.push_back(uint8_t(p.samples[i] >> 8));
            raw.push_back(uint8_t(p.samples[i]));
        }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK)
        return false;
    packed.resize(packedSize);
    std::vector<uint8_t> header = {uint8_t(p.width >> 24),
                                   uint8_t(p.width >> 16),
                                   uint8_t(p.width >> 8),
                                   uint8_t(p.width),
                                   uint8_t(p.height >> 24),
                                   uint8_t(p.height >> 16),
                                   uint8_t(p.height >> 8),
                                   uint8_t(p.height),
                                   uint8_t(p.depth),
                                   kColourTypes[p.channels],
                                   0,
                                   0,
                                   0};
    FILE* file = fopen(path, "wb");
    if (!file) return false;
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    fwrite(kSignature, 1, 8, file);
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", packed);
    PutChunk(file, "IEND", {});
    return fclose(file) == 0;
}

uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

int Make(char** argv) {
    Picture p;
    p.width = atoi(argv[1]);
    p.height = atoi(argv[2]);
    p.channels = atoi(argv[3]);
    p.depth = atoi(argv[4]);
    const uint32_t seed = uint32_t(atoi(argv[5]));
    if (p.width <= 0 || p.height <= 0 || p.channels < 1 || p.channels > 4 ||
        (p.depth != 8 && p.depth != 16))
        return 2;
    const uint32_t top = p.depth == 16 ? 65535 : 255;
    p.samples.resize(SampleCount(p));
    size_t i = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            for (int c = 0; c < p.channels; ++c, ++i) {
                const uint32_t noise = Hash(seed * 7919u + uint32_t(i));
                // Ramps in different directions per channel, a quarter of the range of
                // noise on them; every tenth sample anywhere in the range, the extremes too.
                const double ramp = c % 2 ? double(x) / p.width : double(y) / p.height;
                double v = 0.125 + 0.75 * ramp + (double(noise % 1024) / 1023.0 - 0.5) * 0.25;
                if (noise % 10 == 0) v = double(noise % 4099) / 4098.0;
                if (v < 0) v = 0;
                if (v > 1) v = 1;
                p.samples[i] = uint16_t(v * top + 0.5);
            }
    return Save(argv[0], p) ? 0 : 2;
}

bool InEllipse(double x, double y, double cx, double cy, double rx, double ry) {
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

int Mask(char** argv) {
    Picture p;
    p.width = atoi(argv[1]);
    p.height = atoi(argv[2]);
    p.channels = 1;
    if (p.width < 8 || p.height < 8) return 2;
    p.samples.resize(SampleCount(p));
    int top = p.height, left = p.width, bottom = 0, right = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const bool in = InEllipse(x + 0.5, y + 0.5, p.width * 0.4, p.height * 0.45,
                                      p.width * 0.25, p.height * 0.3) ||
                            InEllipse(x + 0.5, y + 0.5, p.width * 0.65, p.height * 0.6,
                                      p.width * 0.2, p.height * 0.25);
            p.samples[size_t(y) * p.width + x] = in ? 255 : 0;
            if (!in) continue;
            if (y < top) top = y;
            if (x < left) left = x;
            if (y + 1 > bottom) bottom = y + 1;
            if (x + 1 > right) right = x + 1;
        }
    if (!Save(argv[0], p)) return 2;
    printf("%d,%d,%d,%d\n", top, left, bottom, right);
    return 0;
}

uint16_t ToEngine(uint16_t v, int depth) { return depth == 16 ? FileToHost16(v) : v; }
uint16_t ToFile(uint16_t v, int depth) { return depth == 16 ? HostToFile16(v) : v; }

ToneParams ParamsOf(char** argv) {
    ToneParams params;
    params.coarseness = int16_t(atoi(argv[0]));
    params.scale = int16_t(atoi(argv[1]));
    params.xOffset = int16_t(atoi(argv[2]));
    params.yOffset = int16_t(atoi(argv[3]));
    params.antialias = int16_t(atoi(argv[4]));
    return params;
}

// The engine over the rectangle of the whole picture held in its own range, samples
// side by side as the engine reads them; the colour samples come back to the file's
// range, every other sample is the input's.
int Render(int argc, char** argv) {
    Picture in;
    if (!Load(argv[0], &in)) return 2;
    PixelRect rect{0, 0, in.height, in.width};
    Picture mask;
    if (argc == 9 && (!Load(argv[8], &mask) || mask.channels != 1 || mask.width != in.width ||
                      mask.height != in.height))
        return 2;
    if (argc >= 8 &&
        (sscanf(argv[7], "%d,%d,%d,%d", &rect.top, &rect.left, &rect.bottom, &rect.right) != 4 ||
         rect.top < 0 || rect.left < 0 || rect.bottom > in.height || rect.right > in.width))
        return 2;
    const int bytes = in.depth / 8;
    const int colours = in.channels == 2 || in.channels == 4 ? in.channels - 1 : in.channels;
    std::vector<uint8_t> engineIn(SampleCount(in) * bytes), engineOut(engineIn.size());
    for (size_t i = 0; i < SampleCount(in); ++i) {
        const uint16_t v = ToEngine(in.samples[i], in.depth);
        if (bytes == 2)
            memcpy(&engineIn[2 * i], &v, 2);
        else
            engineIn[i] = uint8_t(v);
    }
    PixelView view;
    view.input = engineIn.data();
    view.output = engineOut.data();
    view.inputColumnBytes = view.outputColumnBytes = ptrdiff_t(in.channels) * bytes;
    view.inputRowBytes = view.outputRowBytes = view.inputColumnBytes * in.width;
    view.rect = rect;
    view.planes = in.channels;
    view.thresholdedPlanes = colours;
    view.bytesPerSample = bytes;
    if (RunTonePass(view, ToneFieldOf(ParamsOf(argv + 2), 1.0), ToneCheckPoint{nullptr, nullptr},
                    DefaultTonePassOptions()) != kTonePassFinished)
        return 2;
    Picture out = in;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            for (int c = 0; c < colours; ++c) {
                if (argc == 9 && mask.samples[size_t(y) * in.width + x] == 0) continue;
                const size_t i = (size_t(y) * in.width + x) * in.channels + c;
                uint16_t v = engineOut[i];
                if (bytes == 2) memcpy(&v, &engineOut[2 * i], 2);
                out.samples[i] = ToFile(v, in.depth);
            }
    return Save(argv[1], out) ? 0 : 2;
}

int Same(int argc, char** argv) {
    Picture a, b;
    if (!Load(argv[0], &a) || !Load(argv[1], &b)) {
        fprintf(stderr, "picture_tool: cannot read %s or %s\n", argv[0], argv[1]);
        return 2;
    }
    const bool pluginRange = argc == 3 && strcmp(argv[2], "--plugin-range") == 0;
    if (a.width != b.width || a.height != b.height || a.channels != b.channels ||
        a.depth != b.depth) {
        fprintf(stderr,
                "picture_tool: %s is %dx%d, %d channels of %d bits; %s %dx%d, %d of %d\n",
                argv[0], a.width, a.height, a.channels, a.depth, argv[1], b.width, b.height,
                b.channels, b.depth);
        return 1;
    }
    for (size_t i = 0; i < SampleCount(a); ++i) {
        uint16_t va = a.samples[i], vb = b.samples[i];
        if (pluginRange && a.depth == 16) {
            va = FileToHost16(va);
            vb = FileToHost16(vb);
        }
        if (va != vb) {
            const size_t pixel = i / size_t(a.channels);
            fprintf(stderr,
                    "picture_tool: %s and %s differ first at row %zu column %zu "
                    "channel %zu: %u against %u\n",
                    argv[0], argv[1], pixel / size_t(a.width), pixel % size_t(a.width),
                    i % size_t(a.channels), unsigned(a.samples[i]), unsigned(b.samples[i]));
            return 1;
        }
    }
    return 0;
}

// The colour of pixel i of an 8-bit picture of 3 or 4 channels.
uint32_t Rgb(const Picture& p, size_t i) {
    const uint16_t* s = &p.samples[i * size_t(p.channels)];
    return uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2];
}

bool MatchesAt(const Picture& shot, const Picture& picture, int left, int top) {
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (Rgb(shot, size_t(top + y) * shot.width + size_t(left + x)) !=
                Rgb(picture, size_t(y) * picture.width + size_t(x)))
                return false;
    return true;
}

int Contains(char** argv) {
    Picture shot, picture;
    if (!Load(argv[0], &shot) || !Load(argv[1], &picture) || shot.depth != 8 ||
        picture.depth != 8 || shot.channels < 3 || picture.channels < 3)
        return 2;
    for (int top = 0; top + picture.height <= shot.height; ++top)
        for (int left = 0; left + picture.width <= shot.width; ++left)
            if (MatchesAt(shot, picture, left, top)) {
                printf("%d,%d\n", left, top);
                return 0;
            }
    return 1;
}

double Milliseconds(const timespec& from, const timespec& to) {
    return (to.tv_sec - from.tv_sec) * 1e3 + (to.tv_nsec - from.tv_nsec) / 1e6;
}

int Time(char** argv) {
    const int width = atoi(argv[0]), height = atoi(argv[1]), channels = atoi(argv[2]);
    const int bytes = atoi(argv[3]) / 8;
    if (width <= 0 || height <= 0 || channels < 1 || channels > 4 || bytes < 1 || bytes > 2)
        return 2;
    std::vector<uint8_t> in(size_t(width) * height * channels * bytes), out(in.size());
    for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(Hash(uint32_t(i)) >> (bytes * 4));
    PixelView view;
    view.input = in.data();
    view.output = out.data();
    view.inputColumnBytes = view.outputColumnBytes = ptrdiff_t(channels) * bytes;
    view.inputRowBytes = view.outputRowBytes = view.inputColumnBytes * width;
    view.rect = PixelRect{0, 0, height, width};
    view.planes = channels;
    view.thresholdedPlanes = channels == 2 || channels == 4 ? channels - 1 : channels;
    view.bytesPerSample = bytes;
    ToneParams params;
    SetDefaultParams(&params);
    params.antialias = int16_t(atoi(argv[4]));
    double best = 1e30;
    for (int run = 0; run < 5; ++run) {
        timespec from, to;
        clock_gettime(CLOCK_MONOTONIC, &from);
        if (RunTonePass(view, ToneFieldOf(params, 1.0), ToneCheckPoint{nullptr, nullptr},
                        DefaultTonePassOptions()) != kTonePassFinished)
            return 2;
        clock_gettime(CLOCK_MONOTONIC, &to);
        if (Milliseconds(from, to) < best) best = Milliseconds(from, to);
    }
    printf("%.1f\n", best);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "make" && argc == 8) return Make(argv + 2);
    if (command == "mask" && argc == 5) return Mask(argv + 2);
    if (command == "render" && argc >= 9 && argc <= 11) return Render(argc - 2, argv + 2);
    if (command == "same" && (argc == 4 || argc == 5)) return Same(argc - 2, argv + 2);
    if (command == "contains" && argc == 4) return Contains(argv + 2);
    if (command == "time" && argc == 7) return Time(argv + 2);
    fprintf(stderr, "usage: see the head of picture_tool.cpp\n");
    return 2;
}
