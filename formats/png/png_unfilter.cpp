// The five PNG filter types undone byte by byte. Each row is unfiltered where it was
// inflated and then moved down over the filter bytes before it; the row above, which
// the filters read, is already at its packed place, and the two never overlap.
#include "png_unfilter.h"

#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

enum FilterType {
    filterNone = 0,
    filterSub = 1,
    filterUp = 2,
    filterAverage = 3,
    filterPaeth = 4
};

void UndoSub(uint8_t* row, size_t bytes, size_t step) {
    for (size_t i = step; i < bytes; ++i) row[i] = uint8_t(row[i] + row[i - step]);
}

void UndoUp(uint8_t* row, const uint8_t* above, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) row[i] = uint8_t(row[i] + above[i]);
}

void UndoAverage(uint8_t* row, const uint8_t* above, size_t bytes, size_t step) {
    for (size_t i = 0; i < step; ++i) row[i] = uint8_t(row[i] + (above[i] >> 1));
    for (size_t i = step; i < bytes; ++i)
        row[i] = uint8_t(row[i] + ((unsigned(row[i - step]) + above[i]) >> 1));
}

// The neighbour (left, above, above-left) nearest to left + above - aboveLeft, ties
// in that order.
uint8_t PaethPredictor(int left, int above, int aboveLeft) {
    const int estimate = left + above - aboveLeft;
    const int toLeft = abs(estimate - left);
    const int toAbove = abs(estimate - above);
    const int toAboveLeft = abs(estimate - aboveLeft);
    if (toLeft <= toAbove && toLeft <= toAboveLeft) return uint8_t(left);
    return uint8_t(toAbove <= toAboveLeft ? above : aboveLeft);
}

void UndoPaeth(uint8_t* row, const uint8_t* above, size_t bytes, size_t step) {
    for (size_t i = 0; i < step; ++i) row[i] = uint8_t(row[i] + above[i]);
    for (size_t i = step; i < bytes; ++i)
        row[i] = uint8_t(row[i] + PaethPredictor(row[i - step], above[i], above[i - step]));
}

bool UndoFilter(int type, uint8_t* row, const uint8_t* above, size_t bytes, size_t step) {
    switch (type) {
    case filterNone:
        return true;
    case filterSub:
        UndoSub(row, bytes, step);
        return true;
    case filterUp:
        UndoUp(row, above, bytes);
        return true;
    case filterAverage:
        UndoAverage(row, above, bytes, step);
        return true;
    case filterPaeth:
        UndoPaeth(row, above, bytes, step);
        return true;
    default:
        return false;
    }
}

}  // namespace

bool UnfilterScanLines(const ScanLines& lines, RowDone rowDone, int* badRow) {
    // The row above the first is all zeros.
    const std::vector<uint8_t> zeros(lines.rowBytes, 0);
    const uint8_t* above = zeros.data();
    for (int r = 0; r < lines.rows; ++r) {
        uint8_t* filtered = lines.bytes + size_t(r) * (lines.rowBytes + 1);
        uint8_t* row = filtered + 1;
        if (!UndoFilter(filtered[0], row, above, lines.rowBytes, lines.pixelBytes)) {
            *badRow = r;
            return false;
        }
        uint8_t* packed = lines.bytes + size_t(r) * lines.rowBytes;
        memmove(packed, row, lines.rowBytes);
        if (r > 0 && rowDone) rowDone(packed - lines.rowBytes, lines.rowBytes);
        above = packed;
    }
    if (lines.rows > 0 && rowDone)
        rowDone(lines.bytes + size_t(lines.rows - 1) * lines.rowBytes, lines.rowBytes);
    return true;
}
