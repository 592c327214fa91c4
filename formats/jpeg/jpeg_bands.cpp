// Bands of a JPEG on several threads. Each band has a libjpeg codec of its own, with an
// error manager that jumps back to the band's own guarded call, so a band that fails
// stops only itself.
//
// Encoding: every band is a whole JPEG of its rows (no JFIF or Adobe marker, a restart
// marker after every MCU row); the first band's tables and frame header, its height
// set to the picture's, follow the file header, then each band's entropy-coded data,
// the band before ending where a single encoder would have put restart marker 7.
//
// Decoding: the header and the restart markers of the scan are found here; each band
// gets the file's tables and frame header (its height set to the band's), its stretch
// of the scan with the markers renumbered from 0, and an end marker. Where chroma is
// subsampled vertically the decoder's upsampling reads a chroma row above and below
// each row, so a band decodes a restart unit more above and below itself and keeps
// only its own rows: the pixels are those of one decoder over the whole scan.
#include "jpeg_bands.h"

#include <setjmp.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "format_threads.h"
#include "no_throw.h"

namespace {

struct BandErrors {
    jpeg_error_mgr manager;
    jmp_buf back;
    char message[JMSG_LENGTH_MAX];
    bool warned;
};

void BandJumpBack(j_common_ptr info) {
    BandErrors* errors = reinterpret_cast<BandErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    longjmp(errors->back, 1);
}

// A warning means damaged data, which the whole decoder is left to report.
void BandWarning(j_common_ptr info, int level) {
    BandErrors* errors = reinterpret_cast<BandErrors*>(info->err);
    if (level >= 0 || errors->warned) return;
    errors->warned = true;
    (*info->err->format_message)(info, errors->message);
}

void SetUpBandErrors(BandErrors* errors) {
    memset(errors, 0, sizeof *errors);
    jpeg_std_error(&errors->manager);
    errors->manager.error_exit = BandJumpBack;
    errors->manager.emit_message = BandWarning;
}

unsigned BigEndian16(const uint8_t* p) { return (unsigned(p[0]) << 8) | p[1]; }

bool IsFrameMarker(uint8_t code) {
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// Where a band's stream (its own SOI, tables and scan header) puts its data.
bool FindEntropyStart(const uint8_t* bytes, size_t size, size_t* frame, size_t* start) {
    size_t at = 2;
    *frame = 0;
    while (at + 4 <= size && bytes[at] == 0xFF) {
        const uint8_t code = bytes[at + 1];
        const size_t length = BigEndian16(bytes + at + 2);
        if (IsFrameMarker(code)) *frame = at;
        if (code == 0xDA) {
            *start = at + 2 + length;
            return *frame != 0 && *start <= size;
        }
        at += 2 + length;
    }
    return false;
}

struct EncodedBand {
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    bool good = false;
    char message[JMSG_LENGTH_MAX] = {0};
};

bool EncodeBandGuarded(BandErrors* errors, jpeg_compress_struct* band,
                       const jpeg_compress_struct& like, const HostImage& image, int quality,
                       int top, int rows, EncodedBand* out) {
    if (setjmp(errors->back)) return false;
    jpeg_create_compress(band);
    jpeg_mem_dest(band, &out->bytes, &out->size);
    band->image_width = JDIMENSION(image.width);
    band->image_height = JDIMENSION(rows);
    band->input_components = like.input_components;
    band->in_color_space = like.in_color_space;
    jpeg_set_defaults(band);
    jpeg_set_quality(band, quality, TRUE);
    band->write_JFIF_header = FALSE;
    band->write_Adobe_marker = FALSE;
    band->restart_in_rows = 1;
    jpeg_start_compress(band, TRUE);
    const uint8_t* pixels = image.pixels.data();
    while (band->next_scanline < band->image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + size_t(top + int(band->next_scanline)) *
                                                         size_t(image.RowBytes()));
        jpeg_write_scanlines(band, &row, 1);
    }
    jpeg_finish_compress(band);
    return true;
}

void EncodeBand(const jpeg_compress_struct& like, const HostImage& image, int quality, int top,
                int rows, EncodedBand* out) {
    BandErrors errors;
    SetUpBandErrors(&errors);
    jpeg_compress_struct band;
    memset(&band, 0, sizeof band);
    band.err = &errors.manager;
    out->good = EncodeBandGuarded(&errors, &band, like, image, quality, top, rows, out);
    jpeg_destroy_compress(&band);
    if (!out->good) memcpy(out->message, errors.message, sizeof out->message);
}

int MaxVerticalSampling(const jpeg_compress_struct& info) {
    int most = 1;
    for (int i = 0; i < info.num_components; ++i)
        if (info.comp_info[i].v_samp_factor > most) most = info.comp_info[i].v_samp_factor;
    return most;
}

bool Written(FILE* file, const uint8_t* bytes, size_t size) {
    return fwrite(bytes, 1, size, file) == size;
}

// The bands joined behind the file header into one scan.
bool JoinBands(const std::vector<EncodedBand>& bands, const uint8_t* prefix, size_t prefixBytes,
               int height, FILE* file) {
    static const uint8_t kRestart7[2] = {0xFF, 0xD7};
    static const uint8_t kEnd[2] = {0xFF, 0xD9};
    bool good = Written(file, prefix, prefixBytes);
    for (size_t i = 0; good && i < bands.size(); ++i) {
        const EncodedBand& band = bands[i];
        size_t frame = 0, start = 0;
        if (band.size < 4 || !FindEntropyStart(band.bytes, band.size, &frame, &start) ||
            band.bytes[band.size - 2] != 0xFF || band.bytes[band.size - 1] != 0xD9)
            return false;
        if (i == 0) {
            // Tables, frame and scan header; the frame's height at 5 past its marker.
            std::vector<uint8_t> header(band.bytes + 2, band.bytes + start);
            header[frame - 2 + 5] = uint8_t(height >> 8);
            header[frame - 2 + 6] = uint8_t(height);
            good = Written(file, header.data(), header.size());
        } else {
            good = Written(file, kRestart7, 2);
        }
        good = good && Written(file, band.bytes + start, band.size - 2 - start);
    }
    return good && Written(file, kEnd, 2);
}

}  // namespace

int JpegBandRows(int maxVerticalSampling) { return 8 * DCTSIZE * maxVerticalSampling; }

unsigned JpegBandThreads(size_t bands, unsigned cores) {
    const size_t most = cores > 1 ? cores : 1;
    return unsigned(bands < 1 ? 1 : bands < most ? bands : most);
}

bool JpegEncodesInBands(const jpeg_compress_struct& info) {
    return int(info.image_height) > JpegBandRows(MaxVerticalSampling(info));
}

bool WriteJpegBands(jpeg_compress_struct* info, const uint8_t* prefix, size_t prefixBytes,
                    const HostImage& image, int quality, unsigned threads, FILE* file,
                    std::string* error) {
    const jpeg_compress_struct like = *info;
    const int bandRows = JpegBandRows(MaxVerticalSampling(like));
    jpeg_abort_compress(info);
    std::vector<EncodedBand> bands;
    if (!CatchingMemoryFull(false, [&]() {
            bands.resize(size_t((image.height + bandRows - 1) / bandRows));
            return true;
        })) {
        *error = "out of memory";
        return false;
    }
    std::atomic<size_t> next(0);
    RunOnFormatThreads(JpegBandThreads(bands.size(), threads), [&](bool) {
        for (size_t i = next++; i < bands.size(); i = next++) {
            const int top = int(i) * bandRows;
            EncodeBand(like, image, quality, top, std::min(bandRows, image.height - top),
                       &bands[i]);
        }
    });
    bool good = true;
    for (const EncodedBand& band : bands)
        if (good && !band.good) {
            *error = band.message;
            good = false;
        }
    good = good && JoinBands(bands, prefix, prefixBytes, image.height, file);
    for (EncodedBand& band : bands) free(band.bytes);
    return good;
}

namespace {

// The scan of a sequential JPEG: its tables and frame (markers the decoder needs only),
// where its data lies and where the restart markers are.
struct ScanMap {
    std::vector<uint8_t> header;   // SOI to the scan header's end, metadata left out
    size_t heightAt = 0;           // the frame's height within header
    size_t start = 0, end = 0;     // the entropy-coded data in the file
    std::vector<size_t> restarts;  // the marker after each interval but the last
    unsigned interval = 0, width = 0, height = 0;
    unsigned mcusAcross = 0, mcuRows = 0, mcuHeight = 0;
    bool verticalContext = false;  // some component subsampled vertically
};

// The markers up to the scan: false for anything but one sequential Huffman scan of
// every component with restart markers.
bool MapHeader(const uint8_t* file, size_t size, ScanMap* map) {
    if (size < 4 || file[0] != 0xFF || file[1] != 0xD8) return false;
    map->header.assign(file, file + 2);
    size_t at = 2;
    unsigned components = 0, hMax = 1, vMax = 1, vMin = 4;
    bool frame = false;
    while (at + 4 <= size && file[at] == 0xFF) {
        const uint8_t code = file[at + 1];
        const size_t length = BigEndian16(file + at + 2);
        if (length < 2 || at + 2 + length > size) return false;
        const uint8_t* segment = file + at + 4;
        if (IsFrameMarker(code)) {
            if ((code != 0xC0 && code != 0xC1) || length < 8) return false;
            map->heightAt = map->header.size() + 5;
            map->height = BigEndian16(segment + 1);
            map->width = BigEndian16(segment + 3);
            components = segment[5];
            if (components == 0 || length < 8 + 3 * components) return false;
            for (unsigned c = 0; c < components; ++c) {
                const unsigned h = segment[7 + 3 * c] >> 4, v = segment[7 + 3 * c] & 15;
                if (h == 0 || v == 0) return false;
                hMax = h > hMax ? h : hMax;
                vMax = v > vMax ? v : vMax;
                vMin = v < vMin ? v : vMin;
            }
            frame = true;
        }
        if (code == 0xDD && length >= 4) map->interval = BigEndian16(segment);
        // Application markers other than JFIF's and Adobe's, and comments, carry
        // nothing the decoder needs.
        const bool metadata = (code >= 0xE1 && code <= 0xEF && code != 0xEE) || code == 0xFE;
        if (!metadata) map->header.insert(map->header.end(), file + at, file + at + 2 + length);
        if (code == 0xDA) {
            if (!frame || length < 3 || segment[0] != components) return false;
            map->start = at + 2 + length;
            break;
        }
        at += 2 + length;
    }
    if (!frame || map->start == 0 || map->interval == 0 || map->width == 0 || map->height == 0)
        return false;
    // A single component is not interleaved: its MCU is one block.
    const unsigned mcuWidth = components == 1 ? DCTSIZE : DCTSIZE * hMax;
    map->mcuHeight = components == 1 ? DCTSIZE : DCTSIZE * vMax;
    map->mcusAcross = (map->width + mcuWidth - 1) / mcuWidth;
    map->mcuRows = (map->height + map->mcuHeight - 1) / map->mcuHeight;
    map->verticalContext = components > 1 && vMin < vMax;
    return true;
}

// The restart markers of the scan, each numbered as it should be; false for a scan
// whose markers are not all there in order.
bool MapRestarts(const uint8_t* file, size_t size, ScanMap* map) {
    const uint64_t mcus = uint64_t(map->mcusAcross) * map->mcuRows;
    const uint64_t intervals = (mcus + map->interval - 1) / map->interval;
    if (!TryAssign(&map->restarts, 0, size_t(0))) return false;
    map->restarts.reserve(size_t(intervals));
    size_t at = map->start;
    while (at + 1 < size) {
        const uint8_t* found = static_cast<const uint8_t*>(memchr(file + at, 0xFF, size - at));
        if (!found || size_t(found - file) + 1 >= size) return false;
        at = size_t(found - file);
        const uint8_t code = file[at + 1];
        if (code == 0x00 || code == 0xFF) {
            at += code == 0x00 ? 2 : 1;
            continue;
        }
        if (code < 0xD0 || code > 0xD7) break;
        if (code - 0xD0 != int(map->restarts.size() % 8)) return false;
        map->restarts.push_back(at);
        at += 2;
    }
    map->end = at;
    return map->restarts.size() + 1 == intervals;
}

// A band of MCU rows [first, last) and the rows it decodes for its upsampling's sake.
struct BandPlan {
    unsigned first = 0, last = 0, decodeFirst = 0, decodeLast = 0;
};

std::vector<BandPlan> PlanBands(const ScanMap& map, unsigned threads) {
    std::vector<BandPlan> plans;
    unsigned a = map.interval, b = map.mcusAcross;
    while (b != 0) {
        const unsigned r = a % b;
        a = b;
        b = r;
    }
    // The fewest MCU rows that hold whole restart intervals.
    const unsigned unit = map.interval / a;
    const unsigned units = (map.mcuRows + unit - 1) / unit;
    const unsigned count = units < threads ? units : threads;
    for (unsigned i = 0; i < count; ++i) {
        BandPlan plan;
        plan.first = std::min(map.mcuRows, (units * i / count) * unit);
        plan.last = std::min(map.mcuRows, (units * (i + 1) / count) * unit);
        plan.decodeFirst = plan.first;
        plan.decodeLast = plan.last;
        if (map.verticalContext) {
            plan.decodeFirst = plan.first > 0 ? plan.first - unit : 0;
            plan.decodeLast = std::min(map.mcuRows, plan.last + unit);
        }
        plans.push_back(plan);
    }
    return plans;
}

// The stream of one band: the header with its height, its intervals renumbered, an end.
bool BandStream(const uint8_t* file, const ScanMap& map, const BandPlan& plan,
                std::vector<uint8_t>* stream) {
    const size_t intervals = map.restarts.size() + 1;
    const size_t from = size_t(uint64_t(plan.decodeFirst) * map.mcusAcross / map.interval);
    const size_t to = plan.decodeLast == map.mcuRows
                          ? intervals
                          : size_t(uint64_t(plan.decodeLast) * map.mcusAcross / map.interval);
    const unsigned rows = plan.decodeLast == map.mcuRows
                              ? map.height - plan.decodeFirst * map.mcuHeight
                              : (plan.decodeLast - plan.decodeFirst) * map.mcuHeight;
    return CatchingMemoryFull(false, [&]() {
        stream->assign(map.header.begin(), map.header.end());
        (*stream)[map.heightAt] = uint8_t(rows >> 8);
        (*stream)[map.heightAt + 1] = uint8_t(rows);
        for (size_t i = from; i < to; ++i) {
            const size_t begin = i == 0 ? map.start : map.restarts[i - 1] + 2;
            const size_t end = i + 1 == intervals ? map.end : map.restarts[i];
            if (i > from) {
                stream->push_back(0xFF);
                stream->push_back(uint8_t(0xD0 + (i - from - 1) % 8));
            }
            stream->insert(stream->end(), file + begin, file + end);
        }
        stream->push_back(0xFF);
        stream->push_back(0xD9);
        return true;
    });
}

bool DecodeBandGuarded(BandErrors* errors, jpeg_decompress_struct* band,
                       const std::vector<uint8_t>& stream, J_COLOR_SPACE space,
                       unsigned skipRows, unsigned firstRow, unsigned rows, bool finish,
                       std::vector<uint8_t>* scratch, HostImage* image) {
    if (setjmp(errors->back)) return false;
    jpeg_create_decompress(band);
    jpeg_mem_src(band, stream.data(), static_cast<unsigned long>(stream.size()));
    jpeg_read_header(band, TRUE);
    band->out_color_space = space;
    jpeg_start_decompress(band);
    if (int(band->output_width) != image->width ||
        band->output_components * image->width != image->RowBytes())
        return false;
    const unsigned wanted = skipRows + rows;
    while (band->output_scanline < wanted && !errors->warned) {
        const unsigned line = band->output_scanline;
        JSAMPROW row = line < skipRows
                           ? scratch->data()
                           : image->pixels.data() +
                                 size_t(firstRow + line - skipRows) * size_t(image->RowBytes());
        if (jpeg_read_scanlines(band, &row, 1) != 1) return false;
    }
    if (finish && !errors->warned) jpeg_finish_decompress(band);
    return !errors->warned;
}

bool DecodeBand(const uint8_t* file, const ScanMap& map, const BandPlan& plan,
                J_COLOR_SPACE space, HostImage* image) {
    std::vector<uint8_t> stream, scratch;
    if (!BandStream(file, map, plan, &stream) ||
        !TryAssign(&scratch, size_t(image->RowBytes()), uint8_t(0)))
        return false;
    const unsigned firstRow = plan.first * map.mcuHeight;
    const unsigned lastRow = std::min(map.height, plan.last * map.mcuHeight);
    BandErrors errors;
    SetUpBandErrors(&errors);
    jpeg_decompress_struct band;
    memset(&band, 0, sizeof band);
    band.err = &errors.manager;
    const bool good = DecodeBandGuarded(
        &errors, &band, stream, space, (plan.first - plan.decodeFirst) * map.mcuHeight, firstRow,
        lastRow - firstRow, plan.last == map.mcuRows, &scratch, image);
    jpeg_destroy_decompress(&band);
    return good;
}

}  // namespace

JpegBandsResult DecodeJpegBands(const jpeg_decompress_struct& header, const uint8_t* file,
                                size_t size, unsigned threads, HostImage* image) {
    ScanMap map;
    if (threads < 2 || !MapHeader(file, size, &map) || map.width != header.image_width ||
        map.height != header.image_height || header.progressive_mode ||
        !MapRestarts(file, size, &map))
        return jpegBandsNotApplicable;
    std::vector<BandPlan> plans;
    if (!CatchingMemoryFull(false,
                            [&]() {
                                plans = PlanBands(map, threads);
                                return true;
                            }) ||
        plans.size() < 2)
        return jpegBandsNotApplicable;
    std::atomic<size_t> next(0);
    std::atomic<bool> failed(false);
    RunOnFormatThreads(unsigned(plans.size()), [&](bool) {
        for (size_t i = next++; i < plans.size() && !failed; i = next++)
            if (!DecodeBand(file, map, plans[i], header.out_color_space, image)) failed = true;
    });
    return failed ? jpegBandsFailed : jpegBandsDecoded;
}

unsigned JpegDecodeThreads(uint64_t pixels, unsigned cores) {
    const uint64_t wanted = pixels >> 19;
    const uint64_t most = cores > 1 ? cores : 1;
    return unsigned(wanted < 1 ? 1 : wanted < most ? wanted : most);
}

namespace {

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return false;
    bool good = fseek(file, 0, SEEK_END) == 0;
    const long size = good ? ftell(file) : -1;
    good = good && size > 0 && fseek(file, 0, SEEK_SET) == 0 &&
           TryAssign(bytes, size_t(size), uint8_t(0)) &&
           fread(bytes->data(), 1, size_t(size), file) == size_t(size);
    fclose(file);
    return good;
}

}  // namespace

bool DecodeJpegFileInBands(const std::string& path, const jpeg_decompress_struct& header,
                           HostImage* image) {
    const unsigned threads = JpegDecodeThreads(
        uint64_t(header.image_width) * header.image_height, std::thread::hardware_concurrency());
    if (header.restart_interval == 0 || header.progressive_mode || threads < 2) return false;
    std::vector<uint8_t> bytes;
    return ReadFileBytes(path, &bytes) && DecodeJpegBands(header, bytes.data(), bytes.size(),
                                                          threads, image) == jpegBandsDecoded;
}
