// Peak working memory of the render pass: every block it takes from the block heap is
// counted, for RGB photographs of 12 and 48 megapixels with and without antialiasing,
// for the banded pass and for the reference pass that held whole planes and a whole
// map. Prints figures and the pass's result; asserts nothing. The host's own image
// buffers are not working memory and are not counted.
//
// Usage: render_memory [megapixels...]   (default: 12 48)
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <map>
#include <vector>

#include "engine/tone_pass.h"
#include "memory/block_heap.h"
#include "reference_render_tone.h"
#include "scoped_seam.h"
#include "test_picture.h"

namespace {

struct HeapWatch {
    std::map<void*, size_t> live;
    size_t liveBytes = 0;
    size_t peakBytes = 0;
    size_t largestBlock = 0;
    int blocks = 0;
};
HeapWatch gWatch;

void* CountedAllocate(size_t bytes) {
    void* block = malloc(bytes);
    if (!block) return nullptr;
    gWatch.live[block] = bytes;
    gWatch.liveBytes += bytes;
    gWatch.blocks++;
    if (gWatch.liveBytes > gWatch.peakBytes) gWatch.peakBytes = gWatch.liveBytes;
    if (bytes > gWatch.largestBlock) gWatch.largestBlock = bytes;
    return block;
}

void CountedRelease(void* block) {
    gWatch.liveBytes -= gWatch.live[block];
    gWatch.live.erase(block);
    free(block);
}

struct Picture {
    int32_t rows;
    int32_t columns;
};

// A 4:3 picture of about this many megapixels: 12 -> 4000 x 3000, 48 -> 8000 x 6000.
Picture PictureOf(int megapixels) {
    const int32_t columns = 4 * int32_t(sqrt(megapixels * 1e6 / 12.0) + 0.5);
    return Picture{columns * 3 / 4, columns};
}

double MiB(size_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

typedef TonePassResult (*Pass)(const PixelView& view, const ToneField& field);

TonePassResult BandedPass(const PixelView& view, const ToneField& field) {
    return RunTonePass(view, field, ToneCheckPoint{nullptr, nullptr}, DefaultTonePassOptions());
}

TonePassResult ReferencePass(const PixelView& view, const ToneField& field) {
    return ReferenceTonePass(view, field, ToneCheckPoint{nullptr, nullptr});
}

const char* ResultName(TonePassResult result) {
    return result == kTonePassFinished      ? "finished"
           : result == kTonePassOutOfMemory ? "out of memory"
                                            : "cancelled";
}

TonePassResult Measure(const char* name, Pass pass, TestPicture* picture, int16_t aa) {
    const ToneParams params = {-60, 2, 0, 0, aa};
    gWatch = HeapWatch();
    const auto start = std::chrono::steady_clock::now();
    TonePassResult result;
    {
        const ScopedSeam heap(&gBlockHeapHooks, BlockHeapHooks{CountedAllocate, CountedRelease});
        result = pass(WholeViewOf(picture), ReferenceField(params, 1.0));
    }
    const auto end = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(end - start).count();
    const double pixels = double(picture->shape.rows) * picture->shape.columns;
    printf(
        "%-9s %5dx%-5d aa %d: %-13s peak %9.1f MiB (%5.2f bytes/pixel) in %4d "
        "blocks, largest %8.1f MiB, %6.2f s\n",
        name, picture->shape.columns, picture->shape.rows, aa, ResultName(result),
        MiB(gWatch.peakBytes), double(gWatch.peakBytes) / pixels, gWatch.blocks,
        MiB(gWatch.largestBlock), seconds);
    fflush(stdout);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; i++) sizes.push_back(atoi(argv[i]));
    if (sizes.empty()) sizes = {12, 48};
    printf(
        "Working memory of one pass over an RGB picture (the host's buffers not "
        "counted)\n");
    for (int megapixels : sizes) {
        const Picture size = PictureOf(megapixels);
        TestPicture picture = MakeTestPicture({size.rows, size.columns, 3, 1});
        FillInput(&picture,
                  [](int r, int c, int p) { return uint32_t((r + 2 * c + 3 * p) & 255); });
        for (int16_t aa : {0, 1}) {
            Measure("banded", BandedPass, &picture, aa);
            const std::vector<uint8_t> banded = picture.output;
            if (Measure("reference", ReferencePass, &picture, aa) == kTonePassFinished &&
                picture.output != banded)
                printf("  the two passes differ in their output!\n");
        }
    }
    return 0;
}
