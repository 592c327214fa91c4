/*
 * Sets up the record's plane range, rates and padding, and tells two-byte from one-byte samples by
 * image mode.
 */
#include "render/plane_transfer.h"

#include <string.h>

namespace {

const Fixed kRateOne = 0x10000;  // 1.0 in 16.16
const int16_t kPaddingValue = 255;

}  // namespace

void RequestAllPlanes(FilterRecord* record) {
    record->inputRate = kRateOne;
    record->maskRate = kRateOne;
    record->inLoPlane = 0;
    record->outLoPlane = 0;
    // The range includes its last plane: 3 planes give 0 to 2.
    record->inHiPlane = int16_t(record->planes - 1);
    record->outHiPlane = int16_t(record->planes - 1);
    record->inputPadding = kPaddingValue;
    record->outputPadding = kPaddingValue;
    record->maskPadding = kPaddingValue;
}

int BytesPerSample(int16_t imageMode) {
    switch (imageMode) {
    case plugInModeGray16:
    case plugInModeRGB48:
    case plugInModeCMYK64:
    case plugInModeDeepMultichannel:
    case plugInModeDuotone16:
        return 2;
    // An unlisted mode counts as one byte per sample.
    default:
        return 1;
    }
}
