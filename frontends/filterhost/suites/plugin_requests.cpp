#include "plugin_requests.h"

bool UsesBigCoordinates(const FilterRecord& record) {
    return record.bigDocumentData && record.bigDocumentData->PluginUsing32BitCoordinates != 0;
}

VRect WideRect(const Rect& rect) { return {rect.top, rect.left, rect.bottom, rect.right}; }

int16_t NarrowCoordinate(int32_t v) {
    return int16_t(v > INT16_MAX ? INT16_MAX : (v < INT16_MIN ? INT16_MIN : v));
}

Rect NarrowRect(const VRect& rect) {
    return {NarrowCoordinate(rect.top), NarrowCoordinate(rect.left),
            NarrowCoordinate(rect.bottom), NarrowCoordinate(rect.right)};
}

PluginRequests RequestsOf(const FilterRecord& record) {
    PluginRequests requests;
    if (UsesBigCoordinates(record)) {
        const BigDocumentStruct& big = *record.bigDocumentData;
        requests.in = big.inRect32;
        requests.out = big.outRect32;
        requests.mask = big.maskRect32;
    } else {
        requests.in = WideRect(record.inRect);
        requests.out = WideRect(record.outRect);
        requests.mask = WideRect(record.maskRect);
    }
    return requests;
}

bool IsEmptyRect(const VRect& r) { return r.bottom <= r.top || r.right <= r.left; }

bool SameRect(const VRect& a, const VRect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
