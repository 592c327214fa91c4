#include "render/plane_roles.h"

namespace {

// The ink planes of a document of the mode; 0 when the document itself decides
// (Multichannel has as many channels as its author made).
int32_t InkPlanesOfMode(int16_t imageMode) {
    switch (imageMode) {
    case plugInModeCMYKColor:
    case plugInModeCMYK64:
        return 4;
    case plugInModeDuotone:
    case plugInModeDuotone16:
        return 1;  // the host hands a duotone as its one tone plane
    default:
        return 0;
    }
}

int32_t NotBelowZero(int16_t count) { return count > 0 ? count : 0; }

// A host of the layer interface counts every plane it delivers in these fields; an
// older host leaves them all zero.
bool HostDescribesPlanes(const FilterRecord* record) {
    return record->inLayerPlanes > 0 || record->inTransparencyMask > 0 ||
           record->inLayerMasks > 0 || record->inInvertedLayerMasks > 0 ||
           record->inNonLayerPlanes > 0;
}

// Grey+alpha and RGB+alpha: the last plane of those layouts is the transparency.
int32_t ColourThresholdedPlanes(int16_t planes) {
    if (planes == 2) return 1;
    if (planes == 4) return 3;
    return planes;
}

// The host's order is layer planes, transparency, layer masks, non-layer planes. The
// transparency and the masks are no ink, and the pass thresholds one leading run of
// planes, so everything from the first of them on is carried.
int32_t PrintThresholdedPlanes(const FilterRecord* record) {
    const int32_t planes = NotBelowZero(record->planes);
    if (HostDescribesPlanes(record)) {
        const bool masksFollow = record->inTransparencyMask > 0 || record->inLayerMasks > 0 ||
                                 record->inInvertedLayerMasks > 0;
        const int32_t layer = NotBelowZero(record->inLayerPlanes);
        return masksFollow && layer < planes ? layer : planes;
    }
    // An older host has no word for transparency: one plane more than the mode's inks
    // is read as inks and transparency, as for grey and RGB.
    const int32_t inks = InkPlanesOfMode(record->imageMode);
    return inks > 0 && planes == inks + 1 ? inks : planes;
}

}  // namespace

bool IsPrintMode(int16_t imageMode) {
    switch (imageMode) {
    case plugInModeCMYKColor:
    case plugInModeMultichannel:
    case plugInModeDuotone:
    case plugInModeCMYK64:
    case plugInModeDeepMultichannel:
    case plugInModeDuotone16:
        return true;
    default:
        return false;
    }
}

int32_t ThresholdedPlanesOf(const FilterRecord* record) {
    if (IsPrintMode(record->imageMode)) return PrintThresholdedPlanes(record);
    return ColourThresholdedPlanes(record->planes);
}

bool HasTransparencyBehindPlanes(const FilterRecord* record) {
    if (record->inTransparencyMask == 0) return false;
    if (!IsPrintMode(record->imageMode)) return record->planes == 1 || record->planes == 3;
    const int32_t inks = record->inLayerPlanes > 0 ? record->inLayerPlanes
                                                   : InkPlanesOfMode(record->imageMode);
    return inks > 0 && record->planes == inks;
}
