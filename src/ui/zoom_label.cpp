/*
 * Turns a zoom level into its percentage text. A percentage above 0 goes straight to IntToPString;
 * one that rounds to 0 is recomputed in 64-bit integers with just enough decimals to show a
 * nonzero digit.
 */
#include "ui/zoom_label.h"

#include <stdint.h>

#include "ui/preview_geometry.h"

namespace {

// 100 / level × 10^decimals rounded half up, in whole numbers: level ≥ 1.
int64_t ScaledPercentOfLevel(int64_t zoomLevel, int decimals) {
    int64_t numerator = 100;
    for (int i = 0; i < decimals; ++i) numerator *= 10;
    // Level 300 with one decimal: (2 * 1000 + 300) / 600 = 3, which AppendFraction writes as
    // "0.3".
    return (2 * numerator + zoomLevel) / (2 * zoomLevel);
}

void AppendFraction(PString* label, int64_t scaled, int decimals) {
    int64_t unit = 1;
    for (int i = 0; i < decimals; ++i) unit *= 10;
    PString whole;
    IntToPString(int32_t(scaled / unit), &whole);
    AppendPString(label, whole.bytes, 1, whole.bytes[0]);
    AppendCString(label, ".");
    char digits[20];
    int64_t rest = scaled % unit;
    // Filled from the last digit back, so leading zeros survive: scaled 2 with two decimals gives
    // "02".
    for (int i = decimals - 1; i >= 0; --i) {
        digits[i] = char('0' + rest % 10);
        rest /= 10;
    }
    digits[decimals] = 0;
    AppendCString(label, digits);
}

}  // namespace

void ZoomLabelOfLevel(int zoomLevel, PString* label) {
    const int percent = ZoomPercentOfLevel(zoomLevel);
    ClearPString(label);
    if (percent > 0) {
        IntToPString(percent, label);
    } else {
        // Only levels past 200 get here; no level makes more than a few decimals.
        int decimals = 1;
        while (decimals < 15 && ScaledPercentOfLevel(zoomLevel, decimals) == 0) ++decimals;
        AppendFraction(label, ScaledPercentOfLevel(zoomLevel, decimals), decimals);
    }
    AppendCString(label, "%");
}
