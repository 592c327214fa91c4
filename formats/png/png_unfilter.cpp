// The five PNG filter types undone. Each row is unfiltered where it was inflated and
// then moved down over the filter bytes before it; the row above, which the filters
// read, is already at its packed place, and the two never overlap. Sub, Average and
// Paeth depend on the pixel to the left, so they go a pixel at a time: for pixels of 2
// to 8 bytes all the pixel's bytes at once in SSE2 registers, otherwise byte by byte.
#include "png_unfilter.h"

#include <stdlib.h>
#include <string.h>

#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// A pixel's bytes and the few after it (4 bytes for pixels of up to 4, else 8) in the
// low bytes of a register; Ahead<step> bytes must lie within the row.
template <size_t step>
constexpr size_t Ahead() {
    return step <= 4 ? 4 : 8;
}

template <size_t step>
__m128i LoadAhead(const uint8_t* at) {
    if (step <= 4) {
        uint32_t v;
        memcpy(&v, at, 4);
        return _mm_cvtsi32_si128(int(v));
    }
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
}

// Stores the pixel's bytes, no more: a store that reached into the next pixel would
// hold up the next load, which reads that pixel's bytes again.
template <size_t step>
void StorePixel(uint8_t* at, __m128i v) {
    if (step == 8) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at), v);
        return;
    }
    const uint32_t low = uint32_t(_mm_cvtsi128_si32(v));
    memcpy(at, &low, step < 4 ? step : 4);
    if (step > 4) {
        const uint16_t next = uint16_t(_mm_extract_epi16(v, 2));
        memcpy(at + 4, &next, step > 4 ? step - 4 : 0);
    }
}

void UndoSubBytes(uint8_t* row, size_t from, size_t bytes, size_t step) {
    for (size_t i = from; i < bytes; ++i) row[i] = uint8_t(row[i] + row[i - step]);
}

void UndoAverageBytes(uint8_t* row, const uint8_t* above, size_t from, size_t bytes,
                      size_t step) {
    for (size_t i = from; i < bytes; ++i)
        row[i] = uint8_t(row[i] + ((unsigned(row[i - step]) + above[i]) >> 1));
}

void UndoPaethBytes(uint8_t* row, const uint8_t* above, size_t from, size_t bytes, size_t step) {
    for (size_t i = from; i < bytes; ++i)
        row[i] = uint8_t(row[i] + PaethPredictor(row[i - step], above[i], above[i - step]));
}

// Each pixel's bytes plus the predictor's (the lanes past the pixel are neither stored
// nor read back); the last pixels, whose loads would reach past the row, byte by byte.
template <size_t step>
void UndoSubPixels(uint8_t* row, size_t bytes) {
    __m128i left = LoadAhead<step>(row);
    size_t i = step;
    for (; i + Ahead<step>() <= bytes; i += step) {
        left = _mm_add_epi8(LoadAhead<step>(row + i), left);
        StorePixel<step>(row + i, left);
    }
    UndoSubBytes(row, i, bytes, step);
}

template <size_t step>
void UndoAveragePixels(uint8_t* row, const uint8_t* above, size_t bytes) {
    for (size_t i = 0; i < step; ++i) row[i] = uint8_t(row[i] + (above[i] >> 1));
    const __m128i ones = _mm_set1_epi8(1);
    __m128i left = LoadAhead<step>(row);
    size_t i = step;
    for (; i + Ahead<step>() <= bytes; i += step) {
        const __m128i up = LoadAhead<step>(above + i);
        // The rounded-up mean less the odd sums' half: (left + up) >> 1.
        const __m128i mean = _mm_sub_epi8(_mm_avg_epu8(left, up),
                                          _mm_and_si128(_mm_xor_si128(left, up), ones));
        left = _mm_add_epi8(LoadAhead<step>(row + i), mean);
        StorePixel<step>(row + i, left);
    }
    UndoAverageBytes(row, above, i, bytes, step);
}

__m128i Distance(__m128i a, __m128i b) {
    const __m128i d = _mm_sub_epi16(a, b);
    return _mm_max_epi16(d, _mm_sub_epi16(_mm_setzero_si128(), d));
}

// Paeth in 16-bit lanes: the distances of left + up - aboveLeft to each neighbour.
template <size_t step>
void UndoPaethPixels(uint8_t* row, const uint8_t* above, size_t bytes) {
    for (size_t i = 0; i < step; ++i) row[i] = uint8_t(row[i] + above[i]);
    const __m128i zero = _mm_setzero_si128();
    __m128i left = _mm_unpacklo_epi8(LoadAhead<step>(row), zero);
    __m128i aboveLeft = _mm_unpacklo_epi8(LoadAhead<step>(above), zero);
    size_t i = step;
    for (; i + Ahead<step>() <= bytes; i += step) {
        const __m128i up = _mm_unpacklo_epi8(LoadAhead<step>(above + i), zero);
        const __m128i toLeft = Distance(up, aboveLeft);
        const __m128i toUp = Distance(left, aboveLeft);
        const __m128i toAboveLeft = Distance(_mm_add_epi16(left, up),
                                             _mm_add_epi16(aboveLeft, aboveLeft));
        const __m128i nearest = _mm_min_epi16(_mm_min_epi16(toLeft, toUp), toAboveLeft);
        const __m128i takeLeft = _mm_cmpeq_epi16(toLeft, nearest);
        const __m128i takeUp = _mm_andnot_si128(takeLeft, _mm_cmpeq_epi16(toUp, nearest));
        const __m128i predicted = _mm_or_si128(
            _mm_or_si128(_mm_and_si128(takeLeft, left), _mm_and_si128(takeUp, up)),
            _mm_andnot_si128(_mm_or_si128(takeLeft, takeUp), aboveLeft));
        const __m128i here = _mm_add_epi8(LoadAhead<step>(row + i),
                                          _mm_packus_epi16(predicted, predicted));
        StorePixel<step>(row + i, here);
        left = _mm_unpacklo_epi8(here, zero);
        aboveLeft = up;
    }
    UndoPaethBytes(row, above, i, bytes, step);
}

// Sub, Average and Paeth a pixel at a time for pixels of step bytes.
template <size_t step>
bool UndoByPixels(int type, uint8_t* row, const uint8_t* above, size_t bytes) {
    switch (type) {
    case filterSub:
        UndoSubPixels<step>(row, bytes);
        return true;
    case filterAverage:
        UndoAveragePixels<step>(row, above, bytes);
        return true;
    case filterPaeth:
        UndoPaethPixels<step>(row, above, bytes);
        return true;
    default:
        return false;
    }
}
#endif

// False when the filter has no form a pixel at a time for this step (or no SSE2), and
// the bytes are left as they are.
bool UndoFilterByPixels(int type, uint8_t* row, const uint8_t* above, size_t bytes,
                        size_t step) {
#if defined(__SSE2__)
    switch (step) {
    case 2:
        return UndoByPixels<2>(type, row, above, bytes);
    case 3:
        return UndoByPixels<3>(type, row, above, bytes);
    case 4:
        return UndoByPixels<4>(type, row, above, bytes);
    case 6:
        return UndoByPixels<6>(type, row, above, bytes);
    case 8:
        return UndoByPixels<8>(type, row, above, bytes);
    default:
        return false;
    }
#else
    (void)type;
    (void)row;
    (void)above;
    (void)bytes;
    (void)step;
    return false;
#endif
}

bool UndoFilter(int type, uint8_t* row, const uint8_t* above, size_t bytes, size_t step) {
    if (UndoFilterByPixels(type, row, above, bytes, step)) return true;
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
