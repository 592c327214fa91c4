// Speed of the render pass and of the noise evaluation it runs per map entry.
#include <benchmark/benchmark.h>

#include "engine/noise.h"
#include "engine/tone_pass.h"
#include "test_picture.h"

namespace {

// Coarseness -60, scale 2, with or without antialiasing.
ToneField BenchField(bool antialias) {
    // The step is 5 / 41, about 0.122, without antialiasing and half that, about 0.061, with it.
    const double k = 10.0 / 2 * (antialias ? 0.5 : 1.0);
    return ToneField{k / 41, 0.0, 0.0, antialias};
}

void BM_RenderTone(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    TestPicture picture = MakeTestPicture({side, side, 3, 1});
    FillInput(&picture, [](int r, int c, int p) { return uint32_t((r + 2 * c + 3 * p) & 255); });
    const PixelView view = WholeViewOf(&picture);
    const ToneField field = BenchField(state.range(1) != 0);
    const ToneCheckPoint none = {nullptr, nullptr};
    const TonePassOptions options = DefaultTonePassOptions();
    RunTonePass(view, field, none, options);  // the tables are built outside the timing
    for (auto _ : state) {
        RunTonePass(view, field, none, options);
        // Marks the output as used, so the compiler cannot drop the pass's writes as dead.
        benchmark::DoNotOptimize(picture.output.data());
    }
    // An item is one pixel, not one sample: a 512 x 512 pass counts 262144, whatever its three
    // planes.
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_RenderTone)
    ->ArgNames({"side", "antialias"})
    ->Args({512, 0})
    ->Args({512, 1})
    ->Unit(benchmark::kMillisecond);

void BM_Noise2D(benchmark::State& state) {
    (void)Noise2D(0.5f, 0.5f);
    uint32_t i = 0;
    for (auto _ : state) {
        // The low ten bits of i pick x and the next ten pick y (the shift binds before the mask),
        // so i = 1025 gives x = 0.173, y = 0.291. The points repeat after 2^20 calls, and i
        // wrapping round does not disturb the sequence.
        const float x = static_cast<float>(i & 1023) * 0.173f;
        const float y = static_cast<float>(i >> 10 & 1023) * 0.291f;
        benchmark::DoNotOptimize(Noise2D(x, y));
        i++;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Noise2D);

}  // namespace

BENCHMARK_MAIN();
