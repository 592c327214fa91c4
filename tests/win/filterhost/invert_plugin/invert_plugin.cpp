// A small filter for testing filterhost: inverts the colour planes of the filter
// rectangle, strip by strip, through the host's callbacks. Its behaviour is chosen by
// descriptor values, so a test picks it with --set:
//   mode 0 invert; 1 invert and leak one handle; 2 shift: output pixel (r, c) is the
//   input pixel (r-1, c-1), unchanged, with the input padded by 'padv'; 3 invert the
//   transparency plane too; 4 invert and clear autoMask; 5 crash: write through a null
//   pointer in selector 'crss' (Start 3, Continue 4 by default, Finish 5); 6 crash
//   inside a library: hand the C library's memset a null pointer in Continue; 7 invert,
//   and at Start create the file named by the environment's INVERT_TEST_APPEARS, as
//   another program would. With 'crsw' given, modes 5 and 7 act only on a picture of
//   that width.
//   strp rows per strip (0: the whole rectangle at once); padv input padding.
// Every value read is written back at Finish, with 'Runs', the number of runs the
// parameter handle has seen.
#include <stdlib.h>
#include <string.h>

#include <windows.h>

#include "host_interface.h"

namespace {

struct InvertGlobals {
    int32_t mode;
    int32_t strip;
    int32_t padding;
    int32_t crashSelector;
    int32_t crashWidth;
    int nextTop;
    int rowsDone;
    int entryCount;
    FourCC keys[16];
    FourCC types[16];
    int32_t values[16];
};

constexpr FourCC kMode = MakeFourCC('m', 'o', 'd', 'e');
constexpr FourCC kStrip = MakeFourCC('s', 't', 'r', 'p');
constexpr FourCC kPadding = MakeFourCC('p', 'a', 'd', 'v');
constexpr FourCC kRuns = MakeFourCC('R', 'u', 'n', 's');
constexpr FourCC kCrashSelector = MakeFourCC('c', 'r', 's', 's');
constexpr FourCC kCrashWidth = MakeFourCC('c', 'r', 's', 'w');
enum { modeCrash = 5, modeCrashInLibrary = 6, modeTakeTheName = 7 };

// Allocates the block on the first call that needs it and returns the same one afterwards. If
// calloc fails, null is stored and returned, so a later call tries again.
InvertGlobals* GlobalsOf(intptr_t* data) {
    if (*data == 0) {
        InvertGlobals* g = static_cast<InvertGlobals*>(calloc(1, sizeof(InvertGlobals)));
        *data = reinterpret_cast<intptr_t>(g);
    }
    return reinterpret_cast<InvertGlobals*>(*data);
}

// The bottom and right edges are exclusive, so equal or reversed edges both count as empty.
bool IsEmpty(const Rect& r) { return r.bottom <= r.top || r.right <= r.left; }

// The planted faults. The pointers are volatile so that the compiler keeps the stores.
bool PictureChosen(const FilterRecord* record, const InvertGlobals* g) {
    return g->crashWidth == 0 ||
           g->crashWidth == record->filterRect.right - record->filterRect.left;
}

void CrashIfAsked(const FilterRecord* record, const InvertGlobals* g, int16_t selector) {
    if (g->mode == modeCrash && selector == g->crashSelector && PictureChosen(record, g)) {
        int* volatile nowhere = nullptr;
        *nowhere = 1;
    }
    if (g->mode == modeCrashInLibrary && selector == filterSelectorContinue) {
        void* (*volatile fill)(void*, int, size_t) = memset;
        fill(nullptr, 0, 64);
    }
}

void TakeTheOutputName() {
    char path[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("INVERT_TEST_APPEARS", path, sizeof path);
    if (n == 0 || n >= sizeof path) return;
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, "appeared", 8, &written, nullptr);
    CloseHandle(file);
}

// Clears all three rectangles together, which ends the strip loop both after the last row and on a
// cancel.
void EmptyRequests(FilterRecord* record) {
    const Rect none = {0, 0, 0, 0};
    record->inRect = record->outRect = record->maskRect = none;
}

void ReadDescriptor(FilterRecord* record, InvertGlobals* g) {
    PIDescriptorParameters* dp = record->descriptorParameters;
    if (!dp || !dp->readDescriptorProcs || !dp->descriptor) return;
    FourCC wanted[] = {kMode, 0};
    ReadDescriptorProcs* read = dp->readDescriptorProcs;
    PIReadDescriptor token = read->openReadDescriptorProc(dp->descriptor, wanted);
    if (!token) return;
    FourCC key = 0, type = 0;
    int32_t flags = 0;
    while (read->getKeyProc(token, &key, &type, &flags) && g->entryCount < 16) {
        int32_t value = 0;
        if (type == typeBoolean) {
            Boolean b = 0;
            read->getBooleanProc(token, &b);
            value = b;
        } else {
            read->getIntegerProc(token, &value);
        }
        if (key == kMode) g->mode = value;
        if (key == kStrip) g->strip = value;
        if (key == kPadding) g->padding = value;
        if (key == kCrashSelector) g->crashSelector = value;
        if (key == kCrashWidth) g->crashWidth = value;
        g->keys[g->entryCount] = key;
        g->types[g->entryCount] = type;
        g->values[g->entryCount] = value;
        ++g->entryCount;
    }
    read->closeReadDescriptorProc(token);  // -1715 for a missing 'mode' is fine
    if (record->handleProcs) record->handleProcs->disposeProc(dp->descriptor);
    dp->descriptor = nullptr;
}

void WriteDescriptor(FilterRecord* record, InvertGlobals* g, int32_t runs) {
    PIDescriptorParameters* dp = record->descriptorParameters;
    if (!dp || !dp->writeDescriptorProcs) return;
    WriteDescriptorProcs* write = dp->writeDescriptorProcs;
    PIWriteDescriptor token = write->openWriteDescriptorProc();
    if (!token) return;
    for (int i = 0; i < g->entryCount; ++i) {
        if (g->types[i] == typeBoolean)
            write->putBooleanProc(token, g->keys[i], Boolean(g->values[i]));
        else
            write->putIntegerProc(token, g->keys[i], g->values[i]);
    }
    // Put after the loop, since a 'Runs' read at Start is among the entries the loop writes back
    // with its old count.
    write->putIntegerProc(token, kRuns, runs);
    // A handle is still here if ReadDescriptor returned before taking it, so it is released before
    // closing stores the new one.
    if (dp->descriptor && record->handleProcs) record->handleProcs->disposeProc(dp->descriptor);
    dp->descriptor = nullptr;
    write->closeWriteDescriptorProc(token, &dp->descriptor);
}

// The run counter lives in the parameter handle, so it survives from run to run.
int32_t CountRun(FilterRecord* record, int16_t* result) {
    HandleProcs* procs = record->handleProcs;
    if (!procs) return 0;
    // Only a record without a parameter handle gets a new one; an existing handle keeps its count.
    if (!record->parameters) record->parameters = procs->newProc(4);
    if (!record->parameters) {
        *result = memFullErr;
        return 0;
    }
    int32_t* counter = reinterpret_cast<int32_t*>(procs->lockProc(record->parameters, 0));
    const int32_t runs = ++*counter;
    procs->unlockProc(record->parameters);
    return runs;
}

void ExerciseHandles(FilterRecord* record, InvertGlobals* g, int16_t* result) {
    HandleProcs* procs = record->handleProcs;
    if (!procs) return;
    Handle h = procs->newProc(16);
    if (!h) {
        *result = memFullErr;
        return;
    }
    memset(procs->lockProc(h, 0), 0x5A, 16);
    procs->unlockProc(h);
    if (procs->setSizeProc(h, 32) != noErr || procs->getSizeProc(h) != 32) *result = memFullErr;
    // Depends on the mode, so DoStart has to call ReadDescriptor first.
    if (g->mode != 1) procs->disposeProc(h);
}

// Turns nextTop into the next request. With rows 0 to 100 and a strip of 40, the requests are
// 0-40, 40-80 and 80-100, and the call with nextTop at 100 empties the rectangles.
void RequestStrip(FilterRecord* record, InvertGlobals* g) {
    const Rect& f = record->filterRect;
    if (IsEmpty(f) || g->nextTop >= f.bottom) {
        EmptyRequests(record);
        return;
    }
    const int rows = g->strip > 0 ? g->strip : f.bottom - f.top;
    Rect out = {int16_t(g->nextTop), f.left, int16_t(g->nextTop + rows), f.right};
    if (out.bottom > f.bottom) out.bottom = f.bottom;
    Rect in = out;
    // Only the input moves: output rows 0-40 read input rows -1 to 39, so the first row and column
    // can lie outside the picture, where inputPadding supplies the value.
    if (g->mode == 2) {
        in.top = int16_t(in.top - 1);
        in.left = int16_t(in.left - 1);
        in.bottom = int16_t(in.bottom - 1);
        in.right = int16_t(in.right - 1);
    }
    // Hosts either count the transparency plane in planes (2 or 4) or keep it just
    // behind them; the colour planes come first in both layouts.
    // A CMYK layer has five planes with its transparency: the layer's colour planes
    // and one more, where the host announces them.
    const bool alphaCounted = record->inTransparencyMask &&
                              (record->inLayerPlanes > 0
                                   ? record->planes == record->inLayerPlanes + 1
                                   : (record->planes == 2 || record->planes == 4));
    // Four planes with counted transparency give 3 colour planes, so the last plane index is 2, or
    // 3 when mode 3 adds the transparency plane. Five planes over 4 layer planes give 4 colour
    // planes.
    const int colourPlanes = record->planes - (alphaCounted ? 1 : 0);
    const bool withAlpha = g->mode == 3 && record->inTransparencyMask;
    record->inRect = in;
    record->outRect = out;
    record->maskRect = out;
    record->inLoPlane = record->outLoPlane = 0;
    record->inHiPlane = record->outHiPlane = int16_t(colourPlanes - 1 + (withAlpha ? 1 : 0));
    record->inputPadding = int16_t(g->mode == 2 ? g->padding : 0);
    record->outputPadding = record->maskPadding = 0;
    // The rates are 16.16 fixed point, so 0x10000 is 1.0, full resolution.
    record->inputRate = record->maskRate = 0x10000;
}

void DoStart(FilterRecord* record, InvertGlobals* g, int16_t* result) {
    g->mode = 0;
    g->strip = 0;
    g->padding = 255;
    g->crashSelector = filterSelectorContinue;
    g->crashWidth = 0;
    g->entryCount = 0;
    g->rowsDone = 0;
    if (!record->advanceState) {
        *result = filterBadParameters;
        return;
    }
    ReadDescriptor(record, g);
    CrashIfAsked(record, g, filterSelectorStart);
    if (g->mode == modeTakeTheName && PictureChosen(record, g)) TakeTheOutputName();
    ExerciseHandles(record, g, result);
    if (*result != noErr) return;
    g->nextTop = record->filterRect.top;
    RequestStrip(record, g);
    if (!IsEmpty(record->outRect)) *result = record->advanceState();
}

// memcpy reads a 16-bit sample without requiring the address to be aligned.
uint32_t ReadSample(const uint8_t* at, int bytes) {
    if (bytes == 2) {
        uint16_t v;
        memcpy(&v, at, 2);
        return v;
    }
    return *at;
}

void WriteSample(uint8_t* at, int bytes, uint32_t v) {
    if (bytes == 2) {
        const uint16_t w = uint16_t(v);
        memcpy(at, &w, 2);
    } else {
        *at = uint8_t(v);
    }
}

void DoContinue(FilterRecord* record, InvertGlobals* g, int16_t* result) {
    CrashIfAsked(record, g, filterSelectorContinue);
    const int bytes = record->depth == 16 ? 2 : 1;
    const uint32_t full = bytes == 2 ? 32768 : 255;
    const Rect& out = record->outRect;
    const int planes = record->outHiPlane - record->outLoPlane + 1;
    const int total = record->filterRect.bottom - record->filterRect.top;
    for (int r = 0; r < out.bottom - out.top; ++r) {
        if (record->abortProc()) {
            *result = userCanceledErr;
            EmptyRequests(record);
            return;
        }
        const uint8_t* inRow = static_cast<const uint8_t*>(record->inData) +
                               r * record->inRowBytes;
        uint8_t* outRow = static_cast<uint8_t*>(record->outData) + r * record->outRowBytes;
        for (int c = 0; c < out.right - out.left; ++c) {
            for (int p = 0; p < planes; ++p) {
                const uint32_t v = ReadSample(inRow + c * record->inColumnBytes + p * bytes,
                                              bytes);
                WriteSample(outRow + c * record->outColumnBytes + p * bytes, bytes,
                            g->mode == 2 ? v : full - v);
            }
        }
        ++g->rowsDone;
        record->progressProc(g->rowsDone, total);
    }
    if (g->mode == 4) record->autoMask = 0;
    g->nextTop = out.bottom;
    RequestStrip(record, g);
}

}  // namespace

extern "C" __declspec(dllexport) void PluginMain(int16_t selector, void* record, intptr_t* data,
                                                 int16_t* result) {
    *result = noErr;
    if (selector == filterSelectorAbout) {
        const AboutRecord* about = static_cast<const AboutRecord*>(record);
        if (!about->platformData) *result = filterBadParameters;
        return;
    }
    FilterRecord* filter = static_cast<FilterRecord*>(record);
    InvertGlobals* g = GlobalsOf(data);
    if (!g) {
        *result = memFullErr;
        return;
    }
    switch (selector) {
    case filterSelectorParameters:
        break;
    case filterSelectorPrepare:
        filter->bufferSpace = 0;
        break;
    case filterSelectorStart:
        DoStart(filter, g, result);
        break;
    case filterSelectorContinue:
        DoContinue(filter, g, result);
        break;
    case filterSelectorFinish:
        CrashIfAsked(filter, g, filterSelectorFinish);
        WriteDescriptor(filter, g, CountRun(filter, result));
        break;
    default:
        *result = filterBadParameters;
        break;
    }
}
