// A picture for the engine's callers: interleaved input and output samples in two
// vectors of one layout, rows padded so that row and pixel steps differ, a pixel view
// over a rectangle of it, and a check-point hook that records what the pass reports.
// Header only, so that the native tests, the benchmarks, the fuzz targets and the
// Windows tests share it without a library.
#ifndef KESTRANE_TESTS_TEST_PICTURE_H
#define KESTRANE_TESTS_TEST_PICTURE_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "engine/pixel_view.h"
#include "engine/tone_pass.h"

struct PictureShape {
    int32_t rows;
    int32_t columns;
    int32_t planes;
    int32_t bytesPerSample;    // 1, or 2 with full scale 32768
    int32_t rowPadding = 3;    // odd bytes after each row
    uint8_t untouched = 0xA5;  // what the output holds before anything writes it
};

struct TestPicture {
    PictureShape shape;
    std::vector<uint8_t> input;   // zero at first
    std::vector<uint8_t> output;  // shape.untouched at first
};

inline ptrdiff_t PixelBytesOf(const PictureShape& shape) {
    return static_cast<ptrdiff_t>(shape.planes) * shape.bytesPerSample;
}

inline ptrdiff_t RowBytesOf(const PictureShape& shape) {
    return shape.columns * PixelBytesOf(shape) + shape.rowPadding;
}

inline uint32_t FullScaleOf(const PictureShape& shape) {
    return shape.bytesPerSample == 2 ? 32768u : 255u;
}

inline TestPicture MakeTestPicture(const PictureShape& shape) {
    TestPicture picture;
    picture.shape = shape;
    const size_t bytes = static_cast<size_t>(RowBytesOf(shape)) *
                         static_cast<size_t>(shape.rows);
    picture.input.assign(bytes, 0);
    picture.output.assign(bytes, shape.untouched);
    return picture;
}

inline size_t SampleOffset(const PictureShape& shape, int32_t row, int32_t column, int plane) {
    return static_cast<size_t>(row) * RowBytesOf(shape) +
           static_cast<size_t>(column) * PixelBytesOf(shape) +
           static_cast<size_t>(plane) * shape.bytesPerSample;
}

inline uint32_t SampleIn(const std::vector<uint8_t>& buffer, const PictureShape& shape,
                         int32_t row, int32_t column, int plane) {
    const size_t at = SampleOffset(shape, row, column, plane);
    if (shape.bytesPerSample == 1) return buffer[at];
    uint16_t v;
    memcpy(&v, &buffer[at], sizeof v);
    return v;
}

inline uint32_t InputSample(const TestPicture& picture, int32_t row, int32_t column, int plane) {
    return SampleIn(picture.input, picture.shape, row, column, plane);
}

inline uint32_t OutputSample(const TestPicture& picture, int32_t row, int32_t column,
                             int plane) {
    return SampleIn(picture.output, picture.shape, row, column, plane);
}

inline void SetSampleIn(std::vector<uint8_t>* buffer, const PictureShape& shape, int32_t row,
                        int32_t column, int plane, uint32_t value) {
    const size_t at = SampleOffset(shape, row, column, plane);
    if (shape.bytesPerSample == 1) {
        (*buffer)[at] = static_cast<uint8_t>(value);
    } else {
        const uint16_t v = static_cast<uint16_t>(value);
        memcpy(&(*buffer)[at], &v, sizeof v);
    }
}

inline void SetInputSample(TestPicture* picture, int32_t row, int32_t column, int plane,
                           uint32_t value) {
    SetSampleIn(&picture->input, picture->shape, row, column, plane, value);
}

inline void SetOutputSample(TestPicture* picture, int32_t row, int32_t column, int plane,
                            uint32_t value) {
    SetSampleIn(&picture->output, picture->shape, row, column, plane, value);
}

// Every input sample gets fill(row, column, plane).
template <typename Fill>
void FillInput(TestPicture* picture, Fill fill) {
    const PictureShape& s = picture->shape;
    for (int32_t r = 0; r < s.rows; r++)
        for (int32_t c = 0; c < s.columns; c++)
            for (int p = 0; p < s.planes; p++) SetInputSample(picture, r, c, p, fill(r, c, p));
}

inline PixelRect WholeRectOf(const PictureShape& shape) {
    return PixelRect{0, 0, shape.rows, shape.columns};
}

// The pass over rect of the picture, thresholding planes 0 to thresholdedPlanes - 1.
inline PixelView ViewOf(TestPicture* picture, const PixelRect& rect, int32_t thresholdedPlanes) {
    const PictureShape& s = picture->shape;
    PixelView view;
    view.input = picture->input.data();
    view.inputRowBytes = RowBytesOf(s);
    view.inputColumnBytes = PixelBytesOf(s);
    view.output = picture->output.data();
    view.outputRowBytes = RowBytesOf(s);
    view.outputColumnBytes = PixelBytesOf(s);
    view.rect = rect;
    view.planes = s.planes;
    view.thresholdedPlanes = thresholdedPlanes;
    view.bytesPerSample = s.bytesPerSample;
    return view;
}

// The whole picture, every plane thresholded.
inline PixelView WholeViewOf(TestPicture* picture) {
    return ViewOf(picture, WholeRectOf(picture->shape), picture->shape.planes);
}

// One check point as the pass made it, and what the hook answered.
struct CheckPointCall {
    int32_t done;
    int32_t total;
    bool goOn;
    bool operator==(const CheckPointCall& o) const {
        return done == o.done && total == o.total && goOn == o.goOn;
    }
};

struct CheckPointLog {
    std::vector<CheckPointCall> calls;
    int stopAt = 0;  // the 1-based call that answers stop; 0: never
};

inline bool LogCheckPoint(void* context, int32_t done, int32_t total) {
    CheckPointLog* log = static_cast<CheckPointLog*>(context);
    const bool goOn = static_cast<int>(log->calls.size()) + 1 != log->stopAt;
    log->calls.push_back(CheckPointCall{done, total, goOn});
    return goOn;
}

inline ToneCheckPoint CheckPointInto(CheckPointLog* log) {
    return ToneCheckPoint{LogCheckPoint, log};
}

// The done values of the calls, each checked against total by the caller's eye.
inline std::vector<int32_t> DoneValuesOf(const CheckPointLog& log) {
    std::vector<int32_t> done;
    for (const CheckPointCall& call : log.calls) done.push_back(call.done);
    return done;
}

#endif
