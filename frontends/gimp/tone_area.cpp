#include "tone_area.h"

#include <string.h>

#include "png_image.h"

namespace {

// FileToHost16 and HostToFile16 looked up: the division in each costs more than the
// pass's own work per sample.
struct SixteenBitTables {
    uint16_t toEngine[65536];
    uint16_t toFile[32769];
};

bool FillTables(SixteenBitTables* t) {
    for (uint32_t v = 0; v < 65536; ++v) t->toEngine[v] = FileToHost16(uint16_t(v));
    for (uint32_t v = 0; v <= 32768; ++v) t->toFile[v] = HostToFile16(uint16_t(v));
    return true;
}

const SixteenBitTables& Tables() {
    static SixteenBitTables tables;
    static const bool filled = FillTables(&tables);
    (void)filled;
    return tables;
}

uint16_t* Samples16(const ToneArea& area) { return reinterpret_cast<uint16_t*>(area.pixels); }

size_t PixelCount(const ToneArea& area) {
    return static_cast<size_t>(area.width) * static_cast<size_t>(area.height);
}

void ColourToEngine(const ToneArea& area) {
    const SixteenBitTables& tables = Tables();
    uint16_t* s = Samples16(area);
    const size_t pixels = PixelCount(area);
    for (size_t i = 0; i < pixels; ++i, s += area.planes)
        for (int32_t p = 0; p < area.colourPlanes; ++p) s[p] = tables.toEngine[s[p]];
}

// The pass writes only its levels into the colour planes (0..32768).
void ColourToFile(const ToneArea& area) {
    const SixteenBitTables& tables = Tables();
    uint16_t* s = Samples16(area);
    const size_t pixels = PixelCount(area);
    for (size_t i = 0; i < pixels; ++i, s += area.planes)
        for (int32_t p = 0; p < area.colourPlanes; ++p)
            s[p] = tables.toFile[s[p] <= 32768 ? s[p] : 32768];
}

// The engine carries alpha in its own range; the raw sample goes back instead, so
// that a 16-bit alpha keeps all of its 65536 levels.
void CopyAlpha(const ToneArea& source, const ToneArea& target) {
    const size_t pixelBytes = ToneAreaPixelBytes(source);
    const size_t offset = static_cast<size_t>(source.colourPlanes) *
                          static_cast<size_t>(source.bytesPerSample);
    const size_t pixels = PixelCount(source);
    const uint8_t* from = source.pixels + offset;
    uint8_t* to = target.pixels + offset;
    for (size_t i = 0; i < pixels; ++i, from += pixelBytes, to += pixelBytes)
        memcpy(to, from, static_cast<size_t>(source.bytesPerSample));
}

PixelView ViewOf(const ToneArea& source, const ToneArea& target) {
    const ptrdiff_t pixelBytes = static_cast<ptrdiff_t>(ToneAreaPixelBytes(source));
    PixelView view;
    view.input = source.pixels;
    view.inputRowBytes = pixelBytes * source.width;
    view.inputColumnBytes = pixelBytes;
    view.output = target.pixels;
    view.outputRowBytes = view.inputRowBytes;
    view.outputColumnBytes = pixelBytes;
    view.rect = PixelRect{0, 0, source.height, source.width};
    view.planes = source.planes;
    view.thresholdedPlanes = source.colourPlanes;
    view.bytesPerSample = source.bytesPerSample;
    return view;
}

}  // namespace

TonePassResult FilterToneArea(const ToneArea& source, const ToneArea& target,
                              const ToneField& field, const ToneCheckPoint& checkPoint) {
    if (source.width <= 0 || source.height <= 0) return kTonePassFinished;
    const bool sixteen = source.bytesPerSample == 2;
    if (sixteen) ColourToEngine(source);
    const TonePassResult result = RunTonePass(ViewOf(source, target), field, checkPoint,
                                              DefaultTonePassOptions());
    if (result != kTonePassFinished) return result;
    if (sixteen) ColourToFile(target);
    if (source.planes > source.colourPlanes) CopyAlpha(source, target);
    return result;
}
