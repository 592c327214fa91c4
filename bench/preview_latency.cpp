// How soon the dialog's preview shows a changed parameter: one build with its render
// (the part of the filter rectangle the pane shows, then the pane's pixels) on RGB
// photographs of 24 and 48 megapixels, in a pane of 900 × 600 pixels at 100 % and at
// Fit. The update rate while a slider is dragged is the number of such builds that
// finish in a second, each change starting the next. Built natively and into both
// Windows widths (scripts/bench.sh runs those under Wine). Prints a table; asserts
// nothing.
#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "preview_fixture.h"
#include "ui/preview_build.h"
#include "ui/preview_geometry.h"
#include "ui/zoom_steps.h"

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Photograph {
    const char* name;
    int rows;
    int columns;
};

// Milliseconds of one build after a change, the median of several.
double MedianBuildMs(PreviewHost* host, int repetitions) {
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        host->params.xOffset = int16_t((host->params.xOffset + 7) % 1000);
        const double start = Now();
        BuildPreview(&host->globals, true);
        times.push_back((Now() - start) * 1000.0);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void Measure(const Photograph& photo) {
    PreviewHost host;
    host.SetUp(photo.rows, photo.columns, 3, 1, 900, 600);
    for (size_t i = 0; i < host.picture.input.size(); ++i)
        host.picture.input[i] = uint8_t((i * 2654435761u) >> 24);
    host.record.haveMask = 0;
    host.params.scale = 2;
    AllocPreviewBuffers(&host.globals);
    const struct {
        const char* zoom;
        bool fit;
    } zooms[] = {{"100 %", false}, {"Fit", true}};
    for (const auto& z : zooms) {
        host.globals.zoomLevel = 1;
        if (z.fit) FitFilterRect(&host.globals);
        BuildPreview(&host.globals, true);  // the first, with the pass's start-up costs
        const double ms = MedianBuildMs(&host, z.fit ? 5 : 15);
        printf("%-8s %-6s level %3d   %8.1f ms per change   %6.1f pictures/s\n", photo.name,
               z.zoom, int(host.globals.zoomLevel), ms, 1000.0 / ms);
        fflush(stdout);
    }
    FreePreviewBuffers(&host.globals);
}

}  // namespace

int main() {
    printf("preview latency, pane 900 x 600, RGB 8-bit, scale 2\n");
    const Photograph photos[] = {{"24 MP", 4000, 6000}, {"48 MP", 6000, 8000}};
    for (const Photograph& p : photos) Measure(p);
    return 0;
}
