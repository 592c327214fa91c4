// Speed of the render pass and of the noise evaluation it runs per map entry.
#include <benchmark/benchmark.h>

#include "fake_image_host.h"
#include "render/noise.h"
#include "render/render_tone.h"

namespace {

void BM_RenderTone(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    FakeHost host(FakeImage{side, side, 3, plugInModeRGBColor});
    host.FillIn([](int r, int c, int p) { return uint32_t((r + 2 * c + 3 * p) & 255); });
    host.params = {-60, 2, 0, 0, static_cast<int16_t>(state.range(1))};
    RenderTone(&host.globals);  // the tables are built outside the timing
    for (auto _ : state) {
        RenderTone(&host.globals);
        benchmark::DoNotOptimize(host.output.data());
    }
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
