// A host for long thin pictures (strips) of one 8-bit plane, with or without 32-bit
// coordinates: advanceState delivers the request the module wrote, from the 32-bit
// rectangles once the module has chosen them, else from the 16-bit ones, and logs it.
#ifndef KESTRANE_TESTS_ENTRY_STRIP_HOST_H
#define KESTRANE_TESTS_ENTRY_STRIP_HOST_H

#include <cstring>
#include <vector>

#include "engine/tone_pass.h"
#include "entry/plugin_main.h"
#include "host/filter_globals.h"
#include "host/handles.h"
#include "memory/block_heap.h"
#include "params/tone_params.h"
#include "reference_render_tone.h"

struct StripRequest {
    VRect in;
    bool in32;  // taken from the 32-bit rectangles
};

struct StripHost {
    FilterRecord record;
    BigDocumentStruct big;
    int32_t rows = 0;
    int32_t columns = 0;
    std::vector<uint8_t> input;
    std::vector<uint8_t> output;
    std::vector<StripRequest> requests;
    intptr_t slot = 0;
    int16_t result = 0;
};

inline StripHost*& ActiveStripHost() {
    static StripHost* host = nullptr;
    return host;
}

inline VRect WidenedRect(const Rect& r) { return VRect{r.top, r.left, r.bottom, r.right}; }

inline OSErr HOSTCALL StripAdvanceState() {
    StripHost* h = ActiveStripHost();
    FilterRecord& r = h->record;
    const bool in32 = r.bigDocumentData && r.bigDocumentData->PluginUsing32BitCoordinates != 0;
    const VRect in = in32 ? h->big.inRect32 : WidenedRect(r.inRect);
    const VRect out = in32 ? h->big.outRect32 : WidenedRect(r.outRect);
    h->requests.push_back(StripRequest{in, in32});
    r.inData = h->input.data() + ptrdiff_t(in.top) * h->columns + in.left;
    r.outData = h->output.data() + ptrdiff_t(out.top) * h->columns + out.left;
    r.inRowBytes = h->columns;
    r.outRowBytes = h->columns;
    r.inColumnBytes = 1;
    r.outColumnBytes = 1;
    return noErr;
}

// 16-bit fields that a host of big documents fills with what fits, here marks that
// show when the module takes them instead of the 32-bit ones.
constexpr Rect kMarkRect = {1, 2, 3, 4};

// A picture of rows × columns with the given filter rectangle; with big, the sizes and
// the rectangle are in bigDocumentData and the 16-bit fields hold marks.
inline void SetUpStripHost(StripHost* h, int32_t rows, int32_t columns, const VRect& filter,
                           bool big) {
    memset(&h->record, 0, sizeof h->record);
    memset(&h->big, 0, sizeof h->big);
    h->rows = rows;
    h->columns = columns;
    h->input.resize(size_t(rows) * size_t(columns));
    for (size_t i = 0; i < h->input.size(); ++i) h->input[i] = uint8_t((i * 131 + i / 7) % 256);
    h->output = h->input;
    h->requests.clear();
    h->slot = 0;
    h->result = 0;
    FilterRecord& r = h->record;
    r.planes = 1;
    r.imageMode = plugInModeGrayScale;
    r.advanceState = StripAdvanceState;
    if (big) {
        r.bigDocumentData = &h->big;
        h->big.imageSize32 = VPoint{rows, columns};
        h->big.wholeSize32 = VPoint{rows, columns};
        h->big.filterRect32 = filter;
        r.imageSize = Point{kMarkRect.top, kMarkRect.left};
        r.wholeSize = r.imageSize;
        r.filterRect = kMarkRect;
        r.inRect = kMarkRect;
        r.outRect = kMarkRect;
        r.maskRect = kMarkRect;
    } else {
        r.imageSize = Point{int16_t(rows), int16_t(columns)};
        r.wholeSize = r.imageSize;
        r.filterRect = Rect{int16_t(filter.top), int16_t(filter.left), int16_t(filter.bottom),
                            int16_t(filter.right)};
    }
    ActiveStripHost() = h;
}

// The host gives back what the module left with it: the parameter handle and the
// globals (a locked block of the module's heap).
inline void ReleaseStripHost(StripHost* h) {
    if (IsOwnHandle(h->record.parameters)) DisposeOwnHandle(h->record.parameters);
    h->record.parameters = nullptr;
    ReleaseBlock(reinterpret_cast<void*>(h->slot));
    h->slot = 0;
}

inline void CallStripHost(StripHost* h, int16_t selector) {
    PluginMain(selector, &h->record, &h->slot, &h->result);
}

// Prepare, Start, Continue, Finish, as a host runs the filter without its dialog;
// false at the first call that ends with an error.
inline bool RunStripFilter(StripHost* h) {
    for (int16_t selector : {filterSelectorPrepare, filterSelectorStart, filterSelectorContinue,
                             filterSelectorFinish}) {
        CallStripHost(h, selector);
        if (h->result != noErr) return false;
    }
    return true;
}

// The picture's output as the engine alone makes it over the same input pixels of
// the filter rectangle.
inline std::vector<uint8_t> EngineOutput(const StripHost& h, const VRect& filter,
                                         const ToneParams& params) {
    std::vector<uint8_t> out = h.input;
    PixelView view;
    view.input = h.input.data() + ptrdiff_t(filter.top) * h.columns + filter.left;
    view.inputRowBytes = h.columns;
    view.inputColumnBytes = 1;
    view.output = out.data() + ptrdiff_t(filter.top) * h.columns + filter.left;
    view.outputRowBytes = h.columns;
    view.outputColumnBytes = 1;
    view.rect = PixelRect{0, 0, filter.bottom - filter.top, filter.right - filter.left};
    view.planes = 1;
    view.thresholdedPlanes = 1;
    view.bytesPerSample = 1;
    const ToneCheckPoint never = {nullptr, nullptr};
    RunTonePass(view, ReferenceField(params, 1.0), never, DefaultTonePassOptions());
    return out;
}

inline ToneParams DefaultToneParams() {
    ToneParams p;
    SetDefaultParams(&p);
    return p;
}

inline bool SameVRect(const VRect& a, const VRect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

inline bool SameRect(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

#endif
