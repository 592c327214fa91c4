// Strips side by side. Decoding: every thread but the calling one opens a handle of its
// own on the file (libtiff keeps a strip's state in its handle), and the threads take
// the next strip from a shared counter. A Deflate strip is inflated by libdeflate and
// its predictor undone here; whatever libdeflate refuses, and every other compression,
// goes through TIFFReadEncodedStrip, so that a damaged strip gets libtiff's verdict.
// Encoding: the threads fill, predict and deflate strips ahead of the calling thread,
// which writes each finished one in order and takes a strip itself while it waits.
#include "tiff_strips.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <zlib.h>

#if KESTRANE_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include "format_threads.h"
#include "no_throw.h"

namespace {

// What the threads' decoded strips may take together beyond the picture itself.
const uint64_t kStripBuffers = uint64_t(64) << 20;

}  // namespace

unsigned TiffThreadsFor(uint64_t bytes, uint32_t strips, uint64_t stripBytes, unsigned cores) {
    uint64_t threads = bytes >> 20;
    // Each thread holds a strip: large strips share fewer threads.
    if (stripBytes > 0 && threads > kStripBuffers / stripBytes)
        threads = kStripBuffers / stripBytes;
    if (threads > strips) threads = strips;
    if (threads > cores) threads = cores;
    return threads < 1 ? 1u : unsigned(threads);
}

namespace {

// libtiff's words for a helper's handle, kept per handle (the global handlers belong
// to the calling thread's handle).
int KeepHandleError(TIFF*, void* user, const char* module, const char* format,
                    va_list arguments) {
    std::string* kept = static_cast<std::string*>(user);
    if (!kept->empty()) return 1;
    char text[512];
    vsnprintf(text, sizeof text, format, arguments);
    *kept = std::string(module ? module : "") + (module ? ": " : "") + text;
    return 1;
}

int IgnoreHandleWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// A second handle on path at the directory tiff is at, decoding as tiff does.
TIFF* OpenBeside(TIFF* tiff, const std::string& path, std::string* error) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, KeepHandleError, error);
    TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreHandleWarning, nullptr);
    TIFF* beside = TIFFOpenExt(path.c_str(), "r", options);
    TIFFOpenOptionsFree(options);
    if (!beside) return nullptr;
    uint16_t compression = COMPRESSION_NONE, colourMode = JPEGCOLORMODE_RAW;
    bool same = TIFFSetDirectory(beside, TIFFCurrentDirectory(tiff)) == 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    if (same && compression == COMPRESSION_JPEG &&
        TIFFGetField(tiff, TIFFTAG_JPEGCOLORMODE, &colourMode))
        same = TIFFSetField(beside, TIFFTAG_JPEGCOLORMODE, colourMode) == 1;
    if (same) return beside;
    TIFFClose(beside);
    return nullptr;
}

// What a thread needs to inflate Deflate strips itself.
struct DeflateLayout {
    bool usable = false;
    uint16_t predictor = PREDICTOR_NONE;
    uint16_t bits = 8;
    size_t rowBytes = 0;  // libtiff's scan line: one plane's samples when planes are apart
    size_t stride = 1;    // samples from one pixel's sample to the next pixel's
    uint32_t rowsPerStrip = 0, height = 0, stripsPerPlane = 0;
};

DeflateLayout DeflateLayoutOf(TIFF* tiff) {
    DeflateLayout layout;
    uint16_t compression = COMPRESSION_NONE, fill = FILLORDER_MSB2LSB;
    uint16_t samples = 1, planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PREDICTOR, &layout.predictor);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_FILLORDER, &fill);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &layout.rowsPerStrip);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &layout.height);
    const uint32_t strips = TIFFNumberOfStrips(tiff);
    const bool apart = planar == PLANARCONFIG_SEPARATE && samples > 1;
    layout.stripsPerPlane = apart ? strips / samples : strips;
    layout.rowBytes = size_t(TIFFScanlineSize(tiff));
    layout.stride = apart ? 1 : samples;
#if KESTRANE_HAVE_LIBDEFLATE
    layout.usable = (compression == COMPRESSION_ADOBE_DEFLATE ||
                     compression == COMPRESSION_DEFLATE) &&
                    (layout.predictor == PREDICTOR_NONE ||
                     layout.predictor == PREDICTOR_HORIZONTAL) &&
                    (layout.bits == 8 || (layout.bits == 16 && !TIFFIsByteSwapped(tiff))) &&
                    fill == FILLORDER_MSB2LSB && !TIFFIsTiled(tiff) && layout.rowBytes > 0 &&
                    layout.rowsPerStrip > 0 && layout.stripsPerPlane > 0;
#endif
    return layout;
}

void UndoHorizontalPredictor(const DeflateLayout& layout, uint8_t* data, size_t bytes) {
    for (size_t row = 0; row + layout.rowBytes <= bytes; row += layout.rowBytes) {
        uint8_t* at = data + row;
        if (layout.bits == 8) {
            for (size_t i = layout.stride; i < layout.rowBytes; ++i)
                at[i] = uint8_t(at[i] + at[i - layout.stride]);
            continue;
        }
        const size_t samples = layout.rowBytes / 2;
        for (size_t i = layout.stride; i < samples; ++i) {
            uint16_t left, here;
            memcpy(&left, at + 2 * (i - layout.stride), 2);
            memcpy(&here, at + 2 * i, 2);
            here = uint16_t(here + left);
            memcpy(at + 2 * i, &here, 2);
        }
    }
}

// One thread's strips: its handle, its buffers, its inflater.
struct StripReader {
    TIFF* tiff = nullptr;
    std::vector<uint8_t> raw, plain;
#if KESTRANE_HAVE_LIBDEFLATE
    libdeflate_decompressor* inflater = nullptr;
#endif
};

// The strip inflated here; false when libdeflate would not take it as it is.
bool InflateStrip(const DeflateLayout& layout, StripReader* reader, uint32_t strip,
                  size_t* bytes) {
#if KESTRANE_HAVE_LIBDEFLATE
    const uint64_t top = uint64_t(strip % layout.stripsPerPlane) * layout.rowsPerStrip;
    if (top >= layout.height) return false;
    const uint64_t rows = layout.height - top < layout.rowsPerStrip ? layout.height - top
                                                                    : layout.rowsPerStrip;
    const uint64_t expected = uint64_t(rows) * layout.rowBytes;
    const uint64_t stored = TIFFGetStrileByteCount(reader->tiff, strip);
    if (!reader->inflater) reader->inflater = libdeflate_alloc_decompressor();
    if (!reader->inflater || stored == 0 || expected > reader->plain.size() ||
        stored > SIZE_MAX / 2 ||
        (reader->raw.size() < stored && !TryAssign(&reader->raw, size_t(stored), uint8_t(0))))
        return false;
    if (TIFFReadRawStrip(reader->tiff, strip, reader->raw.data(), tmsize_t(stored)) !=
        tmsize_t(stored))
        return false;
    if (libdeflate_zlib_decompress(reader->inflater, reader->raw.data(), size_t(stored),
                                   reader->plain.data(), size_t(expected),
                                   nullptr) != LIBDEFLATE_SUCCESS)
        return false;
    if (layout.predictor == PREDICTOR_HORIZONTAL)
        UndoHorizontalPredictor(layout, reader->plain.data(), size_t(expected));
    *bytes = size_t(expected);
    return true;
#else
    (void)layout;
    (void)reader;
    (void)strip;
    (void)bytes;
    return false;
#endif
}

void FreeReader(StripReader* reader) {
#if KESTRANE_HAVE_LIBDEFLATE
    if (reader->inflater) libdeflate_free_decompressor(reader->inflater);
#endif
    reader->inflater = nullptr;
}

}  // namespace

bool DecodeTiffStrips(TIFF* tiff, const std::string& path, unsigned threads,
                      const TiffStripSink& sink, std::string* libraryError) {
    const uint32_t strips = TIFFNumberOfStrips(tiff);
    const tmsize_t stripSize = TIFFStripSize(tiff);
    const DeflateLayout layout = DeflateLayoutOf(tiff);
    if (stripSize <= 0) return false;
    threads = TiffThreadsFor(UINT64_MAX, strips, uint64_t(stripSize), threads);
    std::atomic<uint32_t> next(0);
    std::atomic<bool> failed(false);
    std::mutex errorLock;
    auto work = [&](bool calling) {
        std::string error;
        StripReader reader;
        reader.tiff = calling ? tiff : OpenBeside(tiff, path, &error);
        if (!reader.tiff) return;  // the other threads take its strips
        bool good = TryAssign(&reader.plain, size_t(stripSize), uint8_t(0));
        if (!good && !calling) {
            // Without room for a strip of its own a helper leaves the work to the others.
            TIFFClose(reader.tiff);
            return;
        }
        if (!good) error = "out of memory for a strip";
        for (uint32_t strip = next++; good && !failed && strip < strips; strip = next++) {
            size_t bytes = 0;
            if (!layout.usable || !InflateStrip(layout, &reader, strip, &bytes)) {
                const tmsize_t read = TIFFReadEncodedStrip(reader.tiff, strip,
                                                           reader.plain.data(), stripSize);
                good = read >= 0;
                bytes = good ? size_t(read) : 0;
            }
            good = good && sink(strip, reader.plain.data(), bytes);
        }
        FreeReader(&reader);
        if (!calling) TIFFClose(reader.tiff);
        if (good) return;
        failed = true;
        std::lock_guard<std::mutex> hold(errorLock);
        if (libraryError->empty()) *libraryError = error;
    };
    libraryError->clear();
    RunOnFormatThreads(threads, work);
    return !failed && next >= strips;
}

namespace {

// How libtiff's Deflate encoder would deflate this handle's strips.
struct DeflateEncoding {
    bool known = false;
    bool libdeflate = false;  // libtiff's choice where a strip's bound fits its buffer
    int level = 1;            // zlib's level; libdeflate's is worked out from it
    size_t outputBuffer = 0;  // libtiff's output buffer for a strip
    uint16_t predictor = PREDICTOR_NONE;
    uint16_t bits = 8;
    size_t rowBytes = 0, stride = 1, stripBytes = 0;
    uint32_t strips = 0;
};

DeflateEncoding DeflateEncodingOf(TIFF* tiff) {
    DeflateEncoding encoding;
    uint16_t compression = COMPRESSION_NONE, samples = 1, planar = PLANARCONFIG_CONTIG;
    int quality = Z_DEFAULT_COMPRESSION, subcodec = DEFLATE_SUBCODEC_ZLIB;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    if ((compression != COMPRESSION_ADOBE_DEFLATE && compression != COMPRESSION_DEFLATE) ||
        TIFFIsTiled(tiff) || TIFFIsByteSwapped(tiff))
        return encoding;
    TIFFGetField(tiff, TIFFTAG_ZIPQUALITY, &quality);
    TIFFGetField(tiff, TIFFTAG_DEFLATE_SUBCODEC, &subcodec);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PREDICTOR, &encoding.predictor);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &encoding.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    // A libtiff built without libdeflate keeps the value asked for but deflates with
    // zlib; setting it again is refused there and changes nothing elsewhere.
    encoding.libdeflate = subcodec == DEFLATE_SUBCODEC_LIBDEFLATE &&
                          TIFFSetField(tiff, TIFFTAG_DEFLATE_SUBCODEC,
                                       DEFLATE_SUBCODEC_LIBDEFLATE) == 1;
    encoding.level = quality > Z_BEST_COMPRESSION ? Z_BEST_COMPRESSION : quality;
    encoding.rowBytes = size_t(TIFFScanlineSize(tiff));
    encoding.stride = planar == PLANARCONFIG_SEPARATE ? 1 : samples;
    encoding.stripBytes = size_t(TIFFStripSize(tiff));
    encoding.strips = TIFFNumberOfStrips(tiff);
    // As TIFFWriteBufferSetup sizes it: a tenth more than a strip, at least 8 KiB.
    encoding.outputBuffer = encoding.stripBytes + encoding.stripBytes / 10;
    if (encoding.outputBuffer < 8 * 1024) encoding.outputBuffer = 8 * 1024;
    const bool predictable = encoding.predictor == PREDICTOR_NONE ||
                             (encoding.predictor == PREDICTOR_HORIZONTAL &&
                              (encoding.bits == 8 || encoding.bits == 16));
#if KESTRANE_HAVE_LIBDEFLATE
    const bool engine = true;
#else
    const bool engine = !encoding.libdeflate;
#endif
    encoding.known = predictable && engine && quality != Z_NO_COMPRESSION &&
                     encoding.rowBytes > 0 && encoding.stripBytes > 0 && encoding.strips > 0;
    return encoding;
}

// libtiff's levels for libdeflate: one more than zlib's from 6 to 9, 7 for the default.
int LibdeflateLevel(int level) {
    if (level == Z_DEFAULT_COMPRESSION) return 7;
    return level >= 6 && level <= 9 ? level + 1 : level;
}

void ApplyHorizontalPredictor(const DeflateEncoding& encoding, uint8_t* data, size_t bytes) {
    for (size_t row = 0; row + encoding.rowBytes <= bytes; row += encoding.rowBytes) {
        uint8_t* at = data + row;
        if (encoding.bits == 8) {
            for (size_t i = encoding.rowBytes; i-- > encoding.stride;)
                at[i] = uint8_t(at[i] - at[i - encoding.stride]);
            continue;
        }
        for (size_t i = encoding.rowBytes / 2; i-- > encoding.stride;) {
            uint16_t left, here;
            memcpy(&left, at + 2 * (i - encoding.stride), 2);
            memcpy(&here, at + 2 * i, 2);
            here = uint16_t(here - left);
            memcpy(at + 2 * i, &here, 2);
        }
    }
}

// One thread's encoders and buffers.
struct StripWriter {
    std::vector<uint8_t> plain, packed;
    z_stream zlib;
    bool zlibReady = false;
#if KESTRANE_HAVE_LIBDEFLATE
    libdeflate_compressor* compressor = nullptr;
#endif
};

// A whole zlib stream of the bytes through zlib, fed as libtiff feeds it.
bool DeflateWithZlib(const DeflateEncoding& encoding, StripWriter* writer, size_t bytes,
                     std::vector<uint8_t>* out) {
    if (!writer->zlibReady) {
        memset(&writer->zlib, 0, sizeof writer->zlib);
        if (deflateInit(&writer->zlib, encoding.level) != Z_OK) return false;
        writer->zlibReady = true;
    } else if (deflateReset(&writer->zlib) != Z_OK) {
        return false;
    }
    const size_t room = size_t(deflateBound(&writer->zlib, uLong(bytes)));
    if (writer->packed.size() < room && !TryAssign(&writer->packed, room, uint8_t(0)))
        return false;
    writer->zlib.next_in = writer->plain.data();
    writer->zlib.avail_in = uInt(bytes);
    writer->zlib.next_out = writer->packed.data();
    writer->zlib.avail_out = uInt(writer->packed.size());
    if (deflate(&writer->zlib, Z_NO_FLUSH) != Z_OK ||
        deflate(&writer->zlib, Z_FINISH) != Z_STREAM_END)
        return false;
    return CatchingMemoryFull(false, [&]() {
        out->assign(writer->packed.data(), writer->packed.data() + writer->zlib.total_out);
        return true;
    });
}

// libdeflate where libtiff would take it (its bound within libtiff's buffer), else zlib.
bool DeflateStripBytes(const DeflateEncoding& encoding, StripWriter* writer, size_t bytes,
                       std::vector<uint8_t>* out) {
#if KESTRANE_HAVE_LIBDEFLATE
    if (encoding.libdeflate) {
        if (!writer->compressor)
            writer->compressor = libdeflate_alloc_compressor(LibdeflateLevel(encoding.level));
        if (!writer->compressor) return false;
        const size_t bound = libdeflate_zlib_compress_bound(writer->compressor, bytes);
        if (bound <= encoding.outputBuffer) {
            if (writer->packed.size() < bound && !TryAssign(&writer->packed, bound, uint8_t(0)))
                return false;
            const size_t packed = libdeflate_zlib_compress(
                writer->compressor, writer->plain.data(), bytes, writer->packed.data(), bound);
            return packed > 0 && CatchingMemoryFull(false, [&]() {
                       out->assign(writer->packed.data(), writer->packed.data() + packed);
                       return true;
                   });
        }
    }
#endif
    return DeflateWithZlib(encoding, writer, bytes, out);
}

void FreeWriter(StripWriter* writer) {
    if (writer->zlibReady) deflateEnd(&writer->zlib);
    writer->zlibReady = false;
#if KESTRANE_HAVE_LIBDEFLATE
    if (writer->compressor) libdeflate_free_compressor(writer->compressor);
    writer->compressor = nullptr;
#endif
}

// Strips between the threads that deflate them and the calling thread that writes
// them in order; a thread takes a new strip only while fewer than window strips wait.
struct StripQueue {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::vector<uint8_t>> packed;
    std::vector<char> done;
    uint32_t next = 0, written = 0, window = 1;
    bool failed = false;
};

bool MayTake(const StripQueue& queue) {
    return !queue.failed && queue.next < queue.packed.size() &&
           queue.next < queue.written + queue.window;
}

}  // namespace

bool CanWriteDeflateStrips(TIFF* tiff) { return DeflateEncodingOf(tiff).known; }

bool WriteDeflateStrips(TIFF* tiff, unsigned threads, const TiffStripSource& source) {
    const DeflateEncoding encoding = DeflateEncodingOf(tiff);
    if (!encoding.known) return false;
    StripQueue queue;
    if (!CatchingMemoryFull(false, [&]() {
            queue.packed.resize(encoding.strips);
            queue.done.assign(encoding.strips, 0);
            return true;
        }))
        return false;
    if (threads < 1) threads = 1;
    queue.window = 2 * threads;
    auto deflateOne = [&](StripWriter* writer, uint32_t strip) {
        std::vector<uint8_t> out;
        const size_t bytes = source(strip, writer->plain.data());
        if (encoding.predictor == PREDICTOR_HORIZONTAL)
            ApplyHorizontalPredictor(encoding, writer->plain.data(), bytes);
        const bool good = DeflateStripBytes(encoding, writer, bytes, &out);
        std::lock_guard<std::mutex> hold(queue.lock);
        queue.packed[strip].swap(out);
        queue.done[strip] = 1;
        queue.failed = queue.failed || !good;
        queue.changed.notify_all();
    };
    auto work = [&](bool calling) {
        StripWriter writer;
        const bool ready = TryAssign(&writer.plain, encoding.stripBytes, uint8_t(0));
        std::unique_lock<std::mutex> hold(queue.lock);
        queue.failed = queue.failed || !ready;
        while (!queue.failed) {
            if (calling && queue.written < queue.packed.size() && queue.done[queue.written]) {
                // Written outside the lock; only this thread touches a finished strip.
                std::vector<uint8_t> strip;
                strip.swap(queue.packed[queue.written]);
                const uint32_t index = queue.written;
                hold.unlock();
                const bool good = TIFFWriteRawStrip(tiff, index, strip.data(),
                                                    tmsize_t(strip.size())) >= 0;
                hold.lock();
                queue.failed = queue.failed || !good;
                ++queue.written;
                queue.changed.notify_all();
            } else if (MayTake(queue)) {
                const uint32_t strip = queue.next++;
                hold.unlock();
                deflateOne(&writer, strip);
                hold.lock();
            } else if (calling && queue.written >= queue.packed.size()) {
                break;
            } else if (!calling && queue.next >= queue.packed.size()) {
                break;
            } else {
                queue.changed.wait(hold);
            }
        }
        queue.changed.notify_all();
        hold.unlock();
        FreeWriter(&writer);
    };
    RunOnFormatThreads(threads, work);
    return !queue.failed && queue.written == encoding.strips;
}
