// How soon the dialog's preview shows a changed parameter: one build with its render
// (the part of the filter rectangle the pane shows, then the pane's pixels) on RGB
// photographs of 24 and 48 megapixels, in a pane of 900 × 600 pixels at 100 % and at
// Fit. The update rate while a slider is dragged is the number of such builds that
// finish in a second, each change starting the next. As in the dialog, the passes share
// one kept workspace (storage and helpers); the pass alone and the pane's pixels alone
// (sampling or box averaging, without a render) are timed too, and a build whose pass
// takes and frees its own storage and helpers for comparison. Built natively and into
// both Windows widths (scripts/bench.sh runs those under Wine). Prints a table; asserts
// nothing.
#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/tone_workspace.h"
#include "host/record_geometry.h"
#include "preview_fixture.h"
#include "render/render_tone.h"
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

enum Step { kWholeBuild, kPassOnly, kPaneOnly };

// The part of the filter rectangle the pane shows: what a preview's pass renders.
VRect VisiblePart(FilterGlobals* globals) {
    VRect visible;
    VisibleSourceRect(globals, &visible);
    const VRect filter = FilterRectOf(globals->filterRecord);
    VRect part;
    part.top = std::max(visible.top, filter.top);
    part.left = std::max(visible.left, filter.left);
    part.bottom = std::min(visible.bottom, filter.bottom);
    part.right = std::min(visible.right, filter.right);
    return part;
}

void RunStep(PreviewHost* host, Step step) {
    switch (step) {
    case kWholeBuild:
        BuildPreview(&host->globals, true);
        break;
    case kPassOnly:
        RenderTonePart(&host->globals, VisiblePart(&host->globals));
        break;
    case kPaneOnly:
        BuildPreview(&host->globals, false);
        break;
    }
}

// Milliseconds of one step after a change, the median of several.
double MedianMs(PreviewHost* host, Step step, int repetitions) {
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        host->params.xOffset = int16_t((host->params.xOffset + 7) % 1000);
        const double start = Now();
        RunStep(host, step);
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
    ToneWorkspace workspace;
    OpenToneWorkspace(&workspace);
    const struct {
        const char* zoom;
        bool fit;
    } zooms[] = {{"100 %", false}, {"Fit", true}};
    for (const auto& z : zooms) {
        host.globals.zoomLevel = 1;
        if (z.fit) FitFilterRect(&host.globals);
        const int repetitions = z.fit ? 7 : 15;
        host.globals.toneWorkspace = nullptr;
        BuildPreview(&host.globals, true);  // the first, with the tables' start-up costs
        const double fresh = MedianMs(&host, kWholeBuild, repetitions);
        host.globals.toneWorkspace = &workspace;
        BuildPreview(&host.globals, true);  // the workspace's storage and helpers
        const double kept = MedianMs(&host, kWholeBuild, repetitions);
        const double pass = MedianMs(&host, kPassOnly, repetitions);
        const double pane = MedianMs(&host, kPaneOnly, repetitions);
        printf(
            "%-6s %-5s level %3d  %7.1f ms per change  %6.1f pictures/s  (pass %6.1f, "
            "pane %5.1f; fresh pass and helpers %6.1f ms)\n",
            photo.name, z.zoom, int(host.globals.zoomLevel), kept, 1000.0 / kept, pass, pane,
            fresh);
        fflush(stdout);
    }
    host.globals.toneWorkspace = nullptr;
    ReleaseToneWorkspace(&workspace);
    FreePreviewBuffers(&host.globals);
}

}  // namespace

int main() {
    printf("preview latency, pane 900 x 600, RGB 8-bit, scale 2, kept workspace\n");
    const Photograph photos[] = {{"24 MP", 4000, 6000}, {"48 MP", 6000, 8000}};
    for (const Photograph& p : photos) Measure(p);
    return 0;
}
