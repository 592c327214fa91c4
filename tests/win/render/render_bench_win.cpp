// Times the render pass and the noise inside a Windows executable (under Wine for the
// i686 build). Prints figures; asserts nothing.
#include <windows.h>
#include <stdio.h>

#include "engine/noise.h"
#include "engine/tone_pass.h"
#include "test_picture.h"

namespace {

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

void TimeRender(bool antialias, int repeats) {
    TestPicture picture = MakeTestPicture({512, 512, 3, 1});
    FillInput(&picture, [](int r, int c, int p) { return uint32_t((r + 2 * c + 3 * p) & 255); });
    // The first value of the field works out to 10 / 2 / 41, about 0.122, and to half of that,
    // about 0.061, with antialiasing.
    const PixelView view = WholeViewOf(&picture);
    // Coarseness -60, scale 2.
    const ToneField field = {10.0 / 2 * (antialias ? 0.5 : 1.0) / 41, 0.0, 0.0, antialias};
    const ToneCheckPoint none = {nullptr, nullptr};
    const TonePassOptions options = DefaultTonePassOptions();
    RunTonePass(view, field, none, options);  // builds the tables outside the timing
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    for (int i = 0; i < repeats; i++) RunTonePass(view, field, none, options);
    QueryPerformanceCounter(&end);
    // Seconds times 1000 over the repeats: 0.5 s for 20 passes prints 25.00 ms.
    printf("RunTonePass 512x512 RGB antialias %d: %.2f ms per pass\n", antialias ? 1 : 0,
           1000.0 * Seconds(start, end) / repeats);
}

void TimeNoise(int calls) {
    // The sum is stored in a volatile at the end, so the compiler can't drop the loop as having no
    // effect.
    volatile double sink = 0;
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    double sum = 0;
    // The low ten bits of i step along a row of 1024 points and the higher bits choose the row:
    // the 1 << 22 calls made from main cover 4096 rows.
    for (int i = 0; i < calls; i++)
        sum += Noise2D(static_cast<float>(i & 1023) * 0.173f,
                       static_cast<float>(i >> 10) * 0.291f);
    QueryPerformanceCounter(&end);
    sink = sum;
    (void)sink;
    printf("Noise2D: %.2f ns per call\n", 1e9 * Seconds(start, end) / calls);
}

}  // namespace

int main() {
    TimeRender(false, 20);
    TimeRender(true, 10);
    TimeNoise(1 << 22);
    return 0;
}
