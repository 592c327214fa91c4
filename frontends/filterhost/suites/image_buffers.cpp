// advanceState: every request is served from the document. Rectangles may reach
// outside the image; the part outside gets the padding value the plug-in asked for:
// 0..255 fills with that value (scaled to 0..32768 in 16-bit images), -1 repeats the
// nearest edge pixel, anything else fills with 0. An input rate other than 1.0 is
// served by nearest sampling: buffer pixel (r, c) shows image pixel (r, c) x rate.
#include "image_buffers.h"

#include <stdint.h>
#include <string.h>

#include "no_throw.h"
#include "plugin_requests.h"

HostSession* gSession = nullptr;

// Sizes of 32-bit rectangles reach past 31 bits.
static int64_t Width(const VRect& r) { return int64_t(r.right) - r.left; }
static int64_t Height(const VRect& r) { return int64_t(r.bottom) - r.top; }

static uint32_t PaddingValue(int padding, int bytesPerSample) {
    if (padding < 0 || padding > 255) return 0;
    if (bytesPerSample == 1) return uint32_t(padding);
    return (uint32_t(padding) * 32768u + 127u) / 255u;
}

static int64_t Clamp(int64_t v, int64_t lo, int64_t hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// The image coordinate a buffer coordinate reads at the given 16.16 rate.
static int64_t Scaled(int64_t coordinate, Fixed rate) {
    if (rate == 0x10000 || rate <= 0) return coordinate;
    const int64_t v = coordinate * rate;
    return v >= 0 ? v >> 16 : -((-v + 0xFFFF) >> 16);
}

static void WriteBufferSample(uint8_t* at, int bytesPerSample, uint32_t value) {
    if (bytesPerSample == 2) {
        const uint16_t v = uint16_t(value);
        memcpy(at, &v, 2);
    } else {
        *at = uint8_t(value);
    }
}

static uint32_t ReadBufferSample(const uint8_t* at, int bytesPerSample) {
    if (bytesPerSample == 2) {
        uint16_t v;
        memcpy(&v, at, 2);
        return v;
    }
    return *at;
}

enum Delivery { delivered, badPlanes, outOfMemory };

static bool InsideImage(const HostImage& image, const VRect& rect) {
    return rect.top >= 0 && rect.left >= 0 && rect.bottom <= image.height &&
           rect.right <= image.width;
}

// A request inside the image at full rate needs no copy: the plug-in reads (and, for
// the output, writes) the document where it lies.
static void DeliverInPlace(const HostImage& image, const VRect& rect, int lo,
                           DeliveredBuffer* buffer) {
    const size_t offset = size_t(rect.top) * size_t(image.RowBytes()) +
                          size_t(rect.left) * size_t(image.PixelBytes()) +
                          size_t(lo) * size_t(image.bytesPerSample);
    buffer->data = const_cast<uint8_t*>(image.pixels.data()) + offset;
    buffer->rowBytes = image.RowBytes();
    buffer->columnBytes = image.PixelBytes();
    buffer->inPlace = true;
    buffer->valid = true;
}

// Fills buffer from image for rect and planes lo..hi, unless the plane range does not
// exist in the image or the buffer cannot be allocated.
static Delivery Deliver(const HostImage& image, const VRect& rect, int lo, int hi, int padding,
                        Fixed rate, DeliveredBuffer* buffer) {
    *buffer = DeliveredBuffer();
    buffer->rect = rect;
    buffer->loPlane = lo;
    buffer->hiPlane = hi;
    if (IsEmptyRect(rect)) return delivered;
    if (lo < 0 || hi < lo || hi >= image.TotalPlanes()) return badPlanes;
    if ((rate == 0x10000 || rate <= 0) && InsideImage(image, rect)) {
        DeliverInPlace(image, rect, lo, buffer);
        return delivered;
    }
    const int planes = hi - lo + 1;
    const int bps = image.bytesPerSample;
    // A rectangle of the whole coordinate range holds more bytes than a 32-bit size, and
    // a row of more than 31 bits has no row stride the record can give.
    const uint64_t wideRowBytes = uint64_t(Width(rect)) * uint64_t(planes * bps);
    const uint64_t total = wideRowBytes * uint64_t(Height(rect));
    if (wideRowBytes > uint64_t(INT32_MAX) || total > uint64_t(SIZE_MAX / 2) ||
        !TryAssign(&buffer->bytes, size_t(total), uint8_t(0)))
        return outOfMemory;
    const size_t rowBytes = size_t(wideRowBytes);
    const uint32_t fill = PaddingValue(padding, bps);
    for (int64_t r = 0; r < Height(rect); ++r) {
        for (int64_t c = 0; c < Width(rect); ++c) {
            int64_t row = Scaled(rect.top + r, rate);
            int64_t column = Scaled(rect.left + c, rate);
            const bool inside = row >= 0 && row < image.height && column >= 0 &&
                                column < image.width;
            if (!inside && padding == -1) {
                row = Clamp(row, 0, image.height - 1);
                column = Clamp(column, 0, image.width - 1);
            }
            uint8_t* pixel = buffer->bytes.data() + size_t(r) * rowBytes +
                             size_t(c) * planes * bps;
            for (int p = 0; p < planes; ++p) {
                const uint32_t v = inside || padding == -1
                                       ? GetSample(image, int(row), int(column), lo + p)
                                       : fill;
                WriteBufferSample(pixel + p * bps, bps, v);
            }
        }
    }
    buffer->data = buffer->bytes.data();
    buffer->rowBytes = int32_t(rowBytes);
    buffer->columnBytes = planes * bps;
    buffer->valid = true;
    return delivered;
}

void StoreOutputBuffer(HostSession* session) {
    DeliveredBuffer& out = session->out;
    if (!out.valid || out.inPlace) return;
    HostImage& image = session->result;
    const int planes = out.hiPlane - out.loPlane + 1;
    const int bps = image.bytesPerSample;
    const size_t rowBytes = size_t(Width(out.rect)) * planes * bps;
    for (int64_t r = 0; r < Height(out.rect); ++r) {
        const int64_t row = out.rect.top + r;
        if (row < 0 || row >= image.height) continue;
        for (int64_t c = 0; c < Width(out.rect); ++c) {
            const int64_t column = out.rect.left + c;
            if (column < 0 || column >= image.width) continue;
            const uint8_t* pixel = out.bytes.data() + size_t(r) * rowBytes +
                                   size_t(c) * planes * bps;
            for (int p = 0; p < planes; ++p)
                SetSample(&image, int(row), int(column), out.loPlane + p,
                          ReadBufferSample(pixel + p * bps, bps));
        }
    }
}

static void PublishBuffers(HostSession* session) {
    FilterRecord* record = session->record;
    // A host that zeroes its record and never sets the column strides gives them as 0.
    const bool strides = !session->options->zeroColumnStrides;
    record->inData = session->in.valid ? session->in.data : nullptr;
    record->inColumnBytes = session->in.valid && strides ? session->in.columnBytes : 0;
    record->inRowBytes = session->in.valid ? session->in.rowBytes : 0;
    record->inPlaneBytes = session->source->bytesPerSample;
    record->outData = session->out.valid ? session->out.data : nullptr;
    record->outColumnBytes = session->out.valid && strides ? session->out.columnBytes : 0;
    record->outRowBytes = session->out.valid ? session->out.rowBytes : 0;
    record->outPlaneBytes = session->source->bytesPerSample;
    record->maskData = session->maskBuffer.valid ? session->maskBuffer.data : nullptr;
    record->maskRowBytes = session->maskBuffer.valid ? session->maskBuffer.rowBytes : 0;
}

OSErr HOSTCALL HostAdvanceState(void) {
    ++gSession->advanceStateCalls;
    if (gSession->options->failAdvanceState) return memFullErr;
    return DeliverRequestedBuffers(gSession);
}

// The worst of the three deliveries as the plug-in's result.
static OSErr DeliveryResult(const Delivery* deliveries, int count) {
    OSErr result = noErr;
    for (int i = 0; i < count; ++i) {
        if (deliveries[i] == outOfMemory) return memFullErr;
        if (deliveries[i] == badPlanes) result = filterBadParameters;
    }
    return result;
}

OSErr DeliverRequestedBuffers(HostSession* session) {
    FilterRecord* record = session->record;
    session->delivered = true;
    StoreOutputBuffer(session);
    const PluginRequests requests = RequestsOf(*record);
    Delivery deliveries[3] = {delivered, delivered, delivered};
    deliveries[0] = Deliver(*session->source, requests.in, record->inLoPlane, record->inHiPlane,
                            record->inputPadding, record->inputRate, &session->in);
    deliveries[1] = Deliver(session->result, requests.out, record->outLoPlane,
                            record->outHiPlane, record->outputPadding, 0x10000, &session->out);
    if (record->haveMask && session->mask->width > 0)
        deliveries[2] = Deliver(*session->mask, requests.mask, 0, 0, record->maskPadding,
                                record->maskRate, &session->maskBuffer);
    else
        session->maskBuffer = DeliveredBuffer();
    PublishBuffers(session);
    const OSErr result = DeliveryResult(deliveries, 3);
    if (result != noErr) ReleaseBuffers(session);
    return result;
}

void ReleaseBuffers(HostSession* session) {
    session->in = DeliveredBuffer();
    session->out = DeliveredBuffer();
    session->maskBuffer = DeliveredBuffer();
    if (session->record) PublishBuffers(session);
}

uint32_t BlendByMask(uint32_t in, uint32_t filtered, uint32_t m) {
    const int32_t d = (int32_t(filtered) - int32_t(in)) * int32_t(m);
    const int32_t step = d >= 0 ? (d + 127) / 255 : -((-d + 127) / 255);
    return uint32_t(int32_t(in) + step);
}

// The part of row of the result outside columns left..right goes back to the input.
static void RestoreOutside(const HostImage& source, HostImage* result, int row, int left,
                           int right) {
    const size_t pixel = size_t(result->PixelBytes());
    uint8_t* to = result->pixels.data() + size_t(row) * size_t(result->RowBytes());
    const uint8_t* from = source.pixels.data() + size_t(row) * size_t(source.RowBytes());
    memcpy(to, from, size_t(left) * pixel);
    memcpy(to + size_t(right) * pixel, from + size_t(right) * pixel,
           size_t(result->width - right) * pixel);
}

static void BlendRow(const HostSession& session, HostImage* result, int row, int left,
                     int right) {
    for (int column = left; column < right; ++column) {
        const uint32_t m = GetSample(*session.mask, row, column, 0);
        for (int p = 0; p < result->TotalPlanes(); ++p) {
            const uint32_t in = GetSample(*session.source, row, column, p);
            SetSample(result, row, column, p,
                      BlendByMask(in, GetSample(*result, row, column, p), m));
        }
    }
}

void FinishResult(HostSession* session) {
    const FilterRecord* record = session->record;
    const bool blend = record->haveMask && record->autoMask && session->mask->width > 0;
    HostImage& result = session->result;
    const HostImage& source = *session->source;
    const VRect& f = session->filterRect;
    const int left = int(Clamp(f.left, 0, result.width));
    const int right = int(Clamp(f.right, left, result.width));
    for (int row = 0; row < result.height; ++row) {
        const bool inside = row >= f.top && row < f.bottom;
        RestoreOutside(source, &result, row, inside ? left : result.width,
                       inside ? right : result.width);
        if (inside && blend) BlendRow(*session, &result, row, left, right);
    }
}
