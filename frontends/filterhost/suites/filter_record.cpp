// The filter record. Colour planes come first; an alpha channel is the transparency
// plane right behind them, counted in planes (2 or 4) as image editors do for layers,
// and announced by inLayerPlanes / inTransparencyMask. --alpha-behind-planes leaves
// it out of planes, reachable by asking for one plane more.
#include "filter_record.h"

#include <string.h>

#include "display_pixels.h"
#include "document_modes.h"
#include "image_buffers.h"
#include "plugin_requests.h"
#include "progress.h"

int ImagingModeOf(const HostSession& session) {
    return DocumentModeOf(*session.source, session.options->presentation);
}

static Fixed ToFixed(double v) { return Fixed(v * 65536.0 + 0.5); }

static void FillMonitor(PlugInMonitor* monitor) {
    // sRGB primaries and white point, gamma 2.2.
    monitor->gamma = ToFixed(2.2);
    monitor->redX = ToFixed(0.64);
    monitor->redY = ToFixed(0.33);
    monitor->greenX = ToFixed(0.30);
    monitor->greenY = ToFixed(0.60);
    monitor->blueX = ToFixed(0.15);
    monitor->blueY = ToFixed(0.06);
    monitor->whiteX = ToFixed(0.3127);
    monitor->whiteY = ToFixed(0.3290);
    monitor->ambient = 0;
}

static void FillLayout(const HostImage& image, FilterRecord* record) {
    const int16_t colour = int16_t(image.colourPlanes);
    const int16_t layer = image.hasAlpha ? colour : 0;
    const int16_t transparency = image.hasAlpha ? 1 : 0;
    const int16_t nonLayer = image.hasAlpha ? 0 : colour;
    record->inLayerPlanes = record->outLayerPlanes = record->absLayerPlanes = layer;
    record->inTransparencyMask = record->outTransparencyMask = record->absTransparencyMask =
        transparency;
    record->inNonLayerPlanes = record->outNonLayerPlanes = record->absNonLayerPlanes = nonLayer;
    record->inColumnBytes = record->outColumnBytes = image.PixelBytes();
    record->inPlaneBytes = record->outPlaneBytes = image.bytesPerSample;
}

static void FillTiles(const HostImage& image, FilterRecord* record) {
    const int16_t h = NarrowCoordinate(image.height), w = NarrowCoordinate(image.width);
    record->inTileHeight = record->absTileHeight = record->outTileHeight =
        record->maskTileHeight = h;
    record->inTileWidth = record->absTileWidth = record->outTileWidth = record->maskTileWidth =
        w;
}

static int16_t FilterCaseOf(const HostSession& session) {
    const HostImage& image = *session.source;
    const VRect& f = session.filterRect;
    const bool selection = session.mask->width > 0 || f.top != 0 || f.left != 0 ||
                           f.bottom != image.height || f.right != image.width;
    if (image.hasAlpha) {
        return selection ? filterCaseEditableTransparencyWithSelection
                         : filterCaseEditableTransparencyNoSelection;
    }
    return selection ? filterCaseFlatImageWithSelection : filterCaseFlatImageNoSelection;
}

// What a host of the CS interface adds: the 64-bit space figures and the 32-bit sizes
// and rectangles of bigDocumentData, which the plug-in reads once it says so.
static void FillFieldsAfterDepth(HostSession& session, FilterRecord* record) {
    BigDocumentStruct& big = session.bigDocument;
    big = BigDocumentStruct();
    big.imageSize32 = {session.source->height, session.source->width};
    big.filterRect32 = session.filterRect;
    big.floatCoord32 = {0, 0};
    big.wholeSize32 = big.imageSize32;
    record->bigDocumentData = &big;
    record->maxSpace64 = record->maxSpace;
    record->bufferSpace64 = record->bufferSpace;
}

void FillFilterRecord(HostSession& session, const HostSuites& suites, Handle parameters,
                      FilterRecord* record) {
    memset(record, 0, sizeof *record);
    const HostImage& image = *session.source;
    const HostOptions& options = *session.options;
    record->serialNumber = 0;
    record->abortProc = HostTestAbort;
    record->progressProc = HostProgress;
    record->parameters = parameters;
    // Past 30,000 pixels the 16-bit fields say only as much as they can hold; the
    // sizes are in bigDocumentData.
    record->imageSize.v = NarrowCoordinate(image.height);
    record->imageSize.h = NarrowCoordinate(image.width);
    record->planes = int16_t(image.colourPlanes + (options.alphaInPlanes && image.hasAlpha));
    record->filterRect = NarrowRect(session.filterRect);
    record->background = {0xFFFF, 0xFFFF, 0xFFFF};
    record->foreground = {0, 0, 0};
    record->maxSpace = 256 * 1024 * 1024;
    record->bufferSpace = 0;
    record->isFloating = 0;
    record->haveMask = session.mask->width > 0 ? 1 : 0;
    record->autoMask = 1;
    record->backColor[0] = record->backColor[1] = record->backColor[2] = 255;
    record->hostSig = MakeFourCC('8', 'B', 'I', 'M');
    record->imageMode = int16_t(ImagingModeOf(session));
    record->imageHRes = record->imageVRes = 72 << 16;
    record->wholeSize = record->imageSize;
    FillMonitor(&record->monitor);
    record->platformData = suites.platformData;
    record->displayPixels = HostDisplayPixels;
    record->handleProcs = suites.handleProcs;
    record->filterCase = FilterCaseOf(session);
    record->dummyPlaneValue = -1;
    record->advanceState = suites.advanceState ? HostAdvanceState : nullptr;
    record->supportsPadding = 1;
    record->inputPadding = record->outputPadding = record->maskPadding = 0;
    record->inputRate = record->maskRate = 0x10000;
    FillLayout(image, record);
    FillTiles(image, record);
    record->descriptorParameters = suites.descriptorParameters;
    record->depth = image.bytesPerSample * 8;
    if (!options.oldHost) FillFieldsAfterDepth(session, record);
}
