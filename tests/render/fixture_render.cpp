// Renders a fixed set of cases with the engine and writes every output byte to the
// file named on the command line. The native and the Windows build run the same cases;
// their files must be identical. Exits non-zero when the output would make that
// comparison trivial.
#include <stdio.h>

#include <vector>

#include "engine/tone_pass.h"
#include "reference_render_tone.h"
#include "test_picture.h"

namespace {

// One run of the pass: thresholdedPlanes may be less than the shape's planes, as in the four-plane
// cases, which threshold three.
struct FixtureCase {
    PictureShape shape;
    int32_t thresholdedPlanes;
    ToneParams params;
    // Half-open, as top, left, bottom, right: {5, 7, 50, 80} covers rows 5 to 49 and columns 7 to
    // 79.
    PixelRect rect;
};

// Order matters: main compares each output with the one before, so neighbouring cases must differ
// in their result.
const FixtureCase kCases[] = {
    {{61, 83, 3, 1}, 3, {0, 1, 0, 0, 0}, {0, 0, 61, 83}},
    {{61, 83, 3, 1}, 3, {0, 1, 0, 0, 1}, {0, 0, 61, 83}},
    {{61, 83, 3, 1}, 3, {-100, 1, 0, 0, 1}, {0, 0, 61, 83}},
    {{61, 83, 3, 1}, 3, {-73, 3, 250, -411, 0}, {5, 7, 50, 80}},
    {{61, 83, 3, 1}, 3, {100, 10, -1000, 1000, 1}, {0, 0, 61, 83}},
    {{47, 52, 1, 1}, 1, {-90, 2, 13, 0, 0}, {0, 0, 47, 52}},
    {{47, 52, 2, 1}, 1, {-90, 2, 13, 0, 1}, {3, 4, 40, 50}},
    {{47, 52, 4, 1}, 3, {-55, 1, -7, 9, 1}, {0, 0, 47, 52}},
    {{39, 44, 1, 2}, 1, {-97, 1, 0, 0, 0}, {0, 0, 39, 44}},
    {{39, 44, 3, 2}, 3, {-97, 1, 31, 2, 1}, {2, 3, 39, 40}},
    {{39, 44, 4, 2}, 3, {-20, 4, -500, 600, 0}, {0, 0, 39, 44}},
    {{30, 30, 5, 1}, 5, {-99, 1, 1, 1, 1}, {0, 0, 30, 30}},
};

void FillRamp(TestPicture* picture) {
    const uint32_t full = FullScaleOf(picture->shape);
    FillInput(picture, [&](int r, int c, int p) {
        // The factor spreads the ramp over either sample depth and the modulus wraps it into 0 to
        // full. With full 255 the factor is 2, so row 1, column 0, plane 0 gives 262 % 256 = 6.
        return uint32_t((r * 131 + c * 29 + p * 71) * (full / 255 + 1) % (full + 1));
    });
}

// Looks at plane 0 inside the rectangle only; an empty rectangle gives false.
bool HasBothEnds(const TestPicture& picture, const PixelRect& r) {
    const uint32_t full = FullScaleOf(picture.shape);
    bool empty = false, filled = false;
    for (int row = r.top; row < r.bottom; row++)
        for (int c = r.left; c < r.right; c++) {
            empty |= OutputSample(picture, row, c, 0) == 0;
            filled |= OutputSample(picture, row, c, 0) == full;
        }
    return empty && filled;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: fixture_render OUTPUT\n");
        return 2;
    }
    // Binary mode, since text mode on Windows would expand each byte 10 into two and the files
    // would differ.
    FILE* file = fopen(argv[1], "wb");
    if (!file) return 2;
    int failures = 0;
    std::vector<uint8_t> previous;
    // Must stay a reference: the messages get the case number from k's address within kCases.
    for (const FixtureCase& k : kCases) {
        TestPicture picture = MakeTestPicture(k.shape);
        FillRamp(&picture);
        const TonePassResult result = RunTonePass(ViewOf(&picture, k.rect, k.thresholdedPlanes),
                                                  ReferenceField(ClampedParams(k.params), 1.0),
                                                  ToneCheckPoint{nullptr, nullptr},
                                                  DefaultTonePassOptions());
        if (result != kTonePassFinished || !HasBothEnds(picture, k.rect)) {
            fprintf(stderr, "case %d: result %d or a level missing\n", int(&k - kCases),
                    int(result));
            failures++;
        }
        // previous starts empty, so the first case has nothing to match.
        if (picture.output == previous) {
            fprintf(stderr, "case %d: same output as the case before\n", int(&k - kCases));
            failures++;
        }
        // Written even after a failure, without separators, so later cases keep their offsets.
        fwrite(picture.output.data(), 1, picture.output.size(), file);
        previous = picture.output;
    }
    fclose(file);
    return failures == 0 ? 0 : 1;
}
