#include "ui/preview_pixel_map.h"

#include "ui/preview_geometry.h"

namespace {

// The host draws the 8-bit preview in the document's mode: 16-bit modes are described
// by their 8-bit kin.
int32_t PreviewImageMode(int16_t hostMode) {
    switch (hostMode) {
    case plugInModeGray16:
        return plugInModeGrayScale;
    case plugInModeRGB48:
        return plugInModeRGBColor;
    case plugInModeCMYK64:
        return plugInModeCMYKColor;
    case plugInModeDeepMultichannel:
        return plugInModeMultichannel;
    case plugInModeDuotone16:
        return plugInModeDuotone;
    default:
        return hostMode;
    }
}

}  // namespace

void DescribePreviewPixels(const FilterGlobals* globals, PSPixelMap* map, PSPixelMask* mask) {
    const FilterRecord* record = globals->filterRecord;
    const int32_t pixelBytes = PreviewPixelBytes(globals);
    const int32_t paneW = PaneWidth(globals);
    const int32_t paneH = PaneHeight(globals);

    map->version = 1;
    map->bounds.top = 0;
    map->bounds.left = 0;
    map->bounds.bottom = paneH;
    map->bounds.right = paneW;
    map->imageMode = PreviewImageMode(record->imageMode);
    map->rowBytes = pixelBytes * paneW;
    map->colBytes = pixelBytes;
    map->planeBytes = 1;
    map->baseAddr = globals->previewPixels;
    map->mat = nullptr;
    map->masks = nullptr;
    map->maskPhaseRow = 0;
    map->maskPhaseCol = 0;

    mask->next = nullptr;
    mask->maskDescription = kSimplePSMask;
    if (record->isFloating) {
        // A floating selection is drawn through the host's selection mask.
        mask->maskData = globals->previewMask;
        mask->rowBytes = paneW;
        mask->colBytes = 1;
        map->masks = mask;
    } else if (record->inLayerPlanes != 0 && record->inTransparencyMask != 0) {
        // A layer is drawn through its own transparency, the last byte of each pixel.
        mask->maskData = globals->previewPixels ? globals->previewPixels + pixelBytes - 1
                                                : nullptr;
        mask->rowBytes = pixelBytes * paneW;
        mask->colBytes = pixelBytes;
        map->masks = mask;
    } else {
        mask->maskData = nullptr;
        mask->rowBytes = 0;
        mask->colBytes = 0;
    }
}
