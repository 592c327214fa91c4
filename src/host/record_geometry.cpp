/*
 * Every function here makes the same choice, whether bigDocumentData is null, and then uses only
 * that set of fields. Readers widen the 16-bit values, so callers see 32-bit types either way, and
 * the request writers narrow them back. The choice does not look at PluginUsing32BitCoordinates,
 * so ChooseRecordCoordinates must have set it before a request is written, or the host would not
 * know which rectangles count.
 */
#include "host/record_geometry.h"

namespace {

VPoint Widened(const Point& point) { return VPoint{point.v, point.h}; }

VRect Widened(const Rect& rect) { return VRect{rect.top, rect.left, rect.bottom, rect.right}; }

// Without 32-bit coordinates every rectangle the module requests lies inside the
// image, whose sides fit 16 bits.
Rect Narrowed(const VRect& rect) {
    // The casts do not clamp: 40000 would come out as -25536, so the rectangle must already fit.
    return Rect{int16_t(rect.top), int16_t(rect.left), int16_t(rect.bottom),
                int16_t(rect.right)};
}

}  // namespace

bool HostOffersBigDocuments(const FilterRecord* record) {
    return record->bigDocumentData != nullptr;
}

void ChooseRecordCoordinates(FilterRecord* record) {
    if (HostOffersBigDocuments(record)) record->bigDocumentData->PluginUsing32BitCoordinates = 1;
}

VPoint ImageSizeOf(const FilterRecord* record) {
    if (HostOffersBigDocuments(record)) return record->bigDocumentData->imageSize32;
    return Widened(record->imageSize);
}

VRect FilterRectOf(const FilterRecord* record) {
    if (HostOffersBigDocuments(record)) return record->bigDocumentData->filterRect32;
    return Widened(record->filterRect);
}

VPoint WholeSizeOf(const FilterRecord* record) {
    if (HostOffersBigDocuments(record)) return record->bigDocumentData->wholeSize32;
    return Widened(record->wholeSize);
}

void SetRequestRects(FilterRecord* record, const VRect& in, const VRect& out,
                     const VRect& mask) {
    if (HostOffersBigDocuments(record)) {
        BigDocumentStruct* big = record->bigDocumentData;
        big->inRect32 = in;
        big->outRect32 = out;
        big->maskRect32 = mask;
        // The 16-bit rectangles keep whatever they held before.
        return;
    }
    record->inRect = Narrowed(in);
    record->outRect = Narrowed(out);
    record->maskRect = Narrowed(mask);
}

void SetRequestRect(FilterRecord* record, const VRect& rect) {
    SetRequestRects(record, rect, rect, rect);
}

// Copies within one set of fields, so WholeSizeOf then returns what ImageSizeOf does.
void SetWholeSizeToImageSize(FilterRecord* record) {
    if (HostOffersBigDocuments(record)) {
        record->bigDocumentData->wholeSize32 = record->bigDocumentData->imageSize32;
        return;
    }
    record->wholeSize = record->imageSize;
}
