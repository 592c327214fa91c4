// Renders a fixed set of cases and writes every output byte to the file named on the
// command line. The native and the Windows build run the same cases; their files must
// be identical. Exits non-zero when the output would make that comparison trivial.
#include <stdio.h>

#include <vector>

#include "fake_image_host.h"
#include "render/render_tone.h"

namespace {

struct FixtureCase {
    FakeImage image;
    ToneParams params;
    Rect rect;
};

const FixtureCase kCases[] = {
    {{61, 83, 3, plugInModeRGBColor}, {0, 1, 0, 0, 0}, {0, 0, 61, 83}},
    {{61, 83, 3, plugInModeRGBColor}, {0, 1, 0, 0, 1}, {0, 0, 61, 83}},
    {{61, 83, 3, plugInModeRGBColor}, {-100, 1, 0, 0, 1}, {0, 0, 61, 83}},
    {{61, 83, 3, plugInModeRGBColor}, {-73, 3, 250, -411, 0}, {5, 7, 50, 80}},
    {{61, 83, 3, plugInModeRGBColor}, {100, 10, -1000, 1000, 1}, {0, 0, 61, 83}},
    {{47, 52, 1, plugInModeGrayScale}, {-90, 2, 13, 0, 0}, {0, 0, 47, 52}},
    {{47, 52, 2, plugInModeGrayScale}, {-90, 2, 13, 0, 1}, {3, 4, 40, 50}},
    {{47, 52, 4, plugInModeRGBColor}, {-55, 1, -7, 9, 1}, {0, 0, 47, 52}},
    {{39, 44, 1, plugInModeGray16}, {-97, 1, 0, 0, 0}, {0, 0, 39, 44}},
    {{39, 44, 3, plugInModeRGB48}, {-97, 1, 31, 2, 1}, {2, 3, 39, 40}},
    {{39, 44, 4, plugInModeRGB48}, {-20, 4, -500, 600, 0}, {0, 0, 39, 44}},
    {{30, 30, 5, plugInModeMultichannel}, {-99, 1, 1, 1, 1}, {0, 0, 30, 30}},
};

void FillRamp(FakeHost& host) {
    const uint32_t full = host.bytesPerSample == 2 ? 32768u : 255u;
    host.FillIn([&](int r, int c, int p) {
        return uint32_t((r * 131 + c * 29 + p * 71) * (full / 255 + 1) % (full + 1));
    });
}

bool HasBothEnds(const FakeHost& host) {
    const uint32_t full = host.bytesPerSample == 2 ? 32768u : 255u;
    bool empty = false, filled = false;
    const Rect& r = host.globals.renderRect;
    for (int row = r.top; row < r.bottom; row++)
        for (int c = r.left; c < r.right; c++) {
            empty |= host.Out(row, c, 0) == 0;
            filled |= host.Out(row, c, 0) == full;
        }
    return empty && filled;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: fixture_render OUTPUT\n");
        return 2;
    }
    FILE* file = fopen(argv[1], "wb");
    if (!file) return 2;
    int failures = 0;
    std::vector<uint8_t> previous;
    for (const FixtureCase& k : kCases) {
        FakeHost host(k.image);
        FillRamp(host);
        host.params = k.params;
        host.globals.renderRect = k.rect;
        RenderTone(&host.globals);
        if (host.result != noErr || !HasBothEnds(host)) {
            fprintf(stderr, "case %d: result %d or a level missing\n", int(&k - kCases),
                    host.result);
            failures++;
        }
        if (host.output == previous) {
            fprintf(stderr, "case %d: same output as the case before\n", int(&k - kCases));
            failures++;
        }
        fwrite(host.output.data(), 1, host.output.size(), file);
        previous = host.output;
    }
    fclose(file);
    return failures == 0 ? 0 : 1;
}
