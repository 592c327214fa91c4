#include "halftone_piece.h"

#include <pthread.h>
#include <stddef.h>
#include <stdlib.h>

#include "engine/noise.h"
#include "engine/tone_pass.h"
#include "engine/tone_workspace.h"
#include "png_image.h"
#include "render/tone_field.h"

namespace {

// GEGL's workers start pieces at once: the tables are built once, before any pass
// reads them, under the guard of a function-local static.
const NoiseTables* BuiltNoiseTables() {
    static const NoiseTables* const tables = [] {
        EnsureNoiseTablesBuilt();
        return &gNoiseTables;
    }();
    return tables;
}

// Each of GEGL's workers keeps a workspace of its own from piece to piece: a pass
// would otherwise take and free its storage for every tile. It ends with the thread.
// A piece larger than this many pixels (a caller that asks for the whole area at once)
// takes storage of its own, so that no worker keeps that much between calls.
constexpr size_t kKeptPiecePixels = size_t(1) << 18;

void ReleaseThreadWorkspace(void* workspace) {
    ReleaseToneWorkspace(static_cast<ToneWorkspace*>(workspace));
    free(workspace);
}

pthread_key_t WorkspaceKey() {
    static const pthread_key_t key = [] {
        pthread_key_t made;
        pthread_key_create(&made, ReleaseThreadWorkspace);
        return made;
    }();
    return key;
}

// Null when none can be had: the pass then takes its own storage.
ToneWorkspace* ThreadWorkspace() {
    const pthread_key_t key = WorkspaceKey();
    ToneWorkspace* workspace = static_cast<ToneWorkspace*>(pthread_getspecific(key));
    if (workspace) return workspace;
    workspace = static_cast<ToneWorkspace*>(calloc(1, sizeof(ToneWorkspace)));
    if (!workspace) return nullptr;
    OpenToneWorkspace(workspace);
    if (pthread_setspecific(key, workspace) != 0) {
        free(workspace);
        return nullptr;
    }
    return workspace;
}

ToneParams ParamsOf(const HalftoneSettings& settings) {
    ToneParams params;
    params.coarseness = static_cast<int16_t>(settings.coarseness);
    params.scale = static_cast<int16_t>(settings.scale);
    params.xOffset = static_cast<int16_t>(settings.xOffset);
    params.yOffset = static_cast<int16_t>(settings.yOffset);
    params.antialias = settings.antialias ? 1 : 0;
    return params;
}

ptrdiff_t PixelBytes(const HalftonePiece& piece) {
    return ptrdiff_t(piece.colourPlanes + (piece.hasAlpha ? 1 : 0)) * piece.bytesPerSample;
}

size_t PixelCount(const HalftonePiece& piece) {
    return size_t(piece.width) * size_t(piece.height);
}

// The engine reads every input row into its levels before it writes the first output
// row, so one buffer may serve as both.
PixelView ViewOf(const HalftonePiece& piece, const uint8_t* input, uint8_t* output,
                 int32_t planes) {
    PixelView view;
    view.input = input;
    view.output = output;
    view.inputColumnBytes = PixelBytes(piece);
    view.outputColumnBytes = view.inputColumnBytes;
    view.inputRowBytes = view.inputColumnBytes * piece.width;
    view.outputRowBytes = view.inputRowBytes;
    view.rect = PixelRect{0, 0, piece.height, piece.width};
    view.planes = planes;
    view.thresholdedPlanes = piece.colourPlanes;
    view.bytesPerSample = piece.bytesPerSample;
    return view;
}

bool RunPass(const PixelView& view, const HalftonePiece& piece,
             const HalftoneSettings& settings) {
    const ToneField field = ToneFieldForPart(ToneFieldOf(ParamsOf(settings), 1.0),
                                             piece.columnsIn, piece.rowsIn);
    TonePassOptions options = DefaultTonePassOptions();
    options.tables = BuiltNoiseTables();
    options.members.maxMembers = piece.maxMembers;
    if (PixelCount(piece) <= kKeptPiecePixels) options.workspace = ThreadWorkspace();
    const ToneCheckPoint never = {nullptr, nullptr};
    return RunTonePass(view, field, never, options) == kTonePassFinished;
}

// 8 bits: the engine's own range; it carries the alpha byte as it was.
bool RenderBytes(const HalftonePiece& piece, const HalftoneSettings& settings) {
    const PixelView view = ViewOf(piece, static_cast<const uint8_t*>(piece.input),
                                  static_cast<uint8_t*>(piece.output),
                                  piece.colourPlanes + (piece.hasAlpha ? 1 : 0));
    return RunPass(view, piece, settings);
}

// 16 bits: the colour samples go into the engine's 0..32768 and back exactly as
// filterhost takes a 16-bit PNG in and out, so that the levels are the plug-in's. The
// alpha sample stays in 0..65535 untouched: the pass is shown the colour planes only.
bool RenderWords(const HalftonePiece& piece, const HalftoneSettings& settings) {
    const uint16_t* in = static_cast<const uint16_t*>(piece.input);
    uint16_t* out = static_cast<uint16_t*>(piece.output);
    const int32_t planes = piece.colourPlanes + (piece.hasAlpha ? 1 : 0);
    const size_t samples = PixelCount(piece) * size_t(planes);
    for (size_t s = 0; s < samples; s += size_t(planes)) {
        for (int32_t p = 0; p < piece.colourPlanes; ++p) out[s + p] = FileToHost16(in[s + p]);
        if (piece.hasAlpha) out[s + piece.colourPlanes] = in[s + piece.colourPlanes];
    }
    uint8_t* bytes = static_cast<uint8_t*>(piece.output);
    if (!RunPass(ViewOf(piece, bytes, bytes, piece.colourPlanes), piece, settings)) return false;
    for (size_t s = 0; s < samples; s += size_t(planes))
        for (int32_t p = 0; p < piece.colourPlanes; ++p) out[s + p] = HostToFile16(out[s + p]);
    return true;
}

}  // namespace

extern "C" int RenderHalftonePiece(const HalftonePiece* piece,
                                   const HalftoneSettings* settings) {
    if (piece->width <= 0 || piece->height <= 0) return 0;
    const bool finished = piece->bytesPerSample == 2 ? RenderWords(*piece, *settings)
                                                     : RenderBytes(*piece, *settings);
    return finished ? 0 : 1;
}
