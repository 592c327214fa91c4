// TIFF through libtiff. Its errors and warnings go to handlers that keep the first
// error's text for the message instead of printing it: each thread's own, since a
// batch reads and writes several pictures at once.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <thread>

#include <tiffio.h>

#include "ink_planes.h"
#include "metadata_table.h"
#include "no_throw.h"
#include "png_check.h"
#include "print_files.h"
#include "tiff_limits.h"
#include "tiff_strips.h"

namespace {

thread_local std::string gTiffError;

void KeepTiffError(const char* module, const char* format, va_list arguments) {
    if (!gTiffError.empty()) return;
    char text[512];
    vsnprintf(text, sizeof text, format, arguments);
    gTiffError = std::string(module ? module : "") + (module ? ": " : "") + text;
}

void IgnoreTiffWarning(const char*, const char*, va_list) {}

struct TiffHandle {
    TIFF* tiff = nullptr;
    ~TiffHandle() {
        if (tiff) TIFFClose(tiff);
    }
};

// The handlers are libtiff's globals: set once, before any thread opens a file.
bool SetTiffHandlers() {
    TIFFSetErrorHandler(KeepTiffError);
    TIFFSetWarningHandler(IgnoreTiffWarning);
    return true;
}

TIFF* OpenTiff(const std::string& path, const char* mode) {
    static const bool handlersSet = SetTiffHandlers();
    (void)handlersSet;
    gTiffError.clear();
    return TIFFOpen(path.c_str(), mode);
}

std::string Corrupt(const std::string& path) {
    return path + " is a corrupt TIFF image (" +
           (gTiffError.empty() ? std::string("unreadable") : gTiffError) + ")";
}

// The layout of a directory: samples per pixel split into colour planes and alpha.
struct TiffLayout {
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 0, photometric = 0, planar = PLANARCONFIG_CONTIG;
    uint16_t extraCount = 0;
    int colourPlanes = 0;
    bool alpha = false;
};

bool ReadLayout(TIFF* tiff, const std::string& path, TiffLayout* layout, std::string* error) {
    uint16_t* extraTypes = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &layout->width) ||
        !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &layout->height) ||
        !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout->photometric)) {
        *error = Corrupt(path);
        return false;
    }
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout->bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout->samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &layout->planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &layout->extraCount, &extraTypes);
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    if (!CheckSampleFormat(tiff, path, error)) return false;
    // JPEG-in-TIFF pictures are YCbCr inside; the codec hands RGB on request.
    if (compression == COMPRESSION_JPEG && layout->photometric == PHOTOMETRIC_YCBCR) {
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        layout->photometric = PHOTOMETRIC_RGB;
    }
    uint16_t inks = INKSET_CMYK;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inks);
    switch (layout->photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        layout->colourPlanes = 1;
        break;
    case PHOTOMETRIC_RGB:
        layout->colourPlanes = 3;
        break;
    case PHOTOMETRIC_SEPARATED:
        layout->colourPlanes = inks == INKSET_CMYK ? 4 : 0;
        break;
    default:
        layout->colourPlanes = 0;
    }
    const int extra = int(layout->samples) - layout->colourPlanes;
    if (layout->colourPlanes == 0 || extra < 0 || extra > 1 ||
        (layout->bits != 8 && layout->bits != 16)) {
        *error = path + ": a TIFF image of this kind is not supported (photometric " +
                 std::to_string(layout->photometric) + ", " + std::to_string(layout->samples) +
                 " samples of " + std::to_string(layout->bits) +
                 " bits; filterhost reads 8- or 16-bit grey, RGB and CMYK, with or without "
                 "alpha)";
        return false;
    }
    layout->alpha = extra == 1;
    return true;
}

// Columns [left, left + columns) of one row from the file into the host's image:
// 16-bit to the plug-in range, grey stored as white-is-zero turned around.
void PutColumns(const TiffLayout& layout, const uint8_t* from, int firstPlane, int planes,
                int row, uint32_t left, uint32_t columns, HostImage* image) {
    const bool turned = layout.photometric == PHOTOMETRIC_MINISWHITE;
    for (uint32_t column = 0; column < columns; ++column) {
        for (int p = 0; p < planes; ++p) {
            const size_t at = size_t(column) * size_t(planes) + size_t(p);
            const bool grey = turned && firstPlane + p == 0;
            uint32_t v;
            if (layout.bits == 16) {
                uint16_t s;
                memcpy(&s, from + 2 * at, 2);
                v = FileToHost16(grey ? uint16_t(65535 - s) : s);
            } else {
                v = grey ? 255u - from[at] : from[at];
            }
            SetSample(image, row, int(left + column), firstPlane + p, v);
        }
    }
}

// One whole row.
void PutSamples(const TiffLayout& layout, const uint8_t* from, int firstPlane, int planes,
                int row, HostImage* image) {
    PutColumns(layout, from, firstPlane, planes, row, 0, layout.width, image);
}

bool ReadScanlines(TIFF* tiff, const TiffLayout& layout, const std::string& path,
                   HostImage* image, std::string* error) {
    const bool separate = layout.planar == PLANARCONFIG_SEPARATE && layout.samples > 1;
    std::vector<uint8_t> line;
    if (!TryAssign(&line, size_t(TIFFScanlineSize(tiff)) + 16, uint8_t(0))) {
        *error = path + ": out of memory for the image";
        return false;
    }
    const int passes = separate ? layout.samples : 1;
    for (int sample = 0; sample < passes; ++sample) {
        for (uint32_t row = 0; row < layout.height; ++row) {
            if (TIFFReadScanline(tiff, line.data(), row, uint16_t(sample)) < 0) {
                *error = Corrupt(path);
                return false;
            }
            PutSamples(layout, line.data(), separate ? sample : 0, separate ? 1 : layout.samples,
                       int(row), image);
        }
    }
    return true;
}

// Strips decoded side by side, each row put in place by the thread that decoded it.
bool ReadStrips(TIFF* tiff, const TiffLayout& layout, const std::string& path, unsigned threads,
                HostImage* image, std::string* error) {
    const bool separate = layout.planar == PLANARCONFIG_SEPARATE && layout.samples > 1;
    const uint32_t strips = TIFFNumberOfStrips(tiff);
    const uint32_t perPlane = separate ? strips / layout.samples : strips;
    const size_t lineBytes = size_t(TIFFScanlineSize(tiff));
    uint32_t rowsPerStrip = layout.height;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    if (perPlane == 0 || rowsPerStrip == 0 || lineBytes == 0) {
        *error = Corrupt(path);
        return false;
    }
    auto put = [&](uint32_t strip, const uint8_t* data, size_t bytes) {
        const uint64_t first = uint64_t(strip % perPlane) * rowsPerStrip;
        if (first >= layout.height) return true;
        const uint32_t top = uint32_t(first);
        const uint32_t rows = std::min(rowsPerStrip, layout.height - top);
        if (bytes < size_t(rows) * lineBytes) return false;
        const int sample = separate ? int(strip / perPlane) : 0;
        for (uint32_t r = 0; r < rows; ++r)
            PutSamples(layout, data + size_t(r) * lineBytes, sample,
                       separate ? 1 : layout.samples, int(top + r), image);
        return true;
    };
    std::string libraryError;
    if (DecodeTiffStrips(tiff, path, threads, put, &libraryError)) return true;
    if (gTiffError.empty()) gTiffError = libraryError;
    *error = Corrupt(path);
    return false;
}

// Tiled files tile by tile; libtiff's scanline interface reads strips only. Of each
// tile only the rows inside the picture are decoded, so that a tile declared far
// larger than the picture costs no more than its rows there.
bool ReadTiles(TIFF* tiff, const TiffLayout& layout, const std::string& path, HostImage* image,
               uint64_t memoryBudget, std::string* error) {
    uint32_t tileWidth = 0, tileHeight = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
    const bool separate = layout.planar == PLANARCONFIG_SEPARATE && layout.samples > 1;
    const int planes = separate ? 1 : layout.samples;
    const uint64_t tileRowBytes = uint64_t(tileWidth) * uint64_t(planes) * (layout.bits / 8);
    const uint32_t bufferRows = std::min(tileHeight, layout.height);
    if (tileWidth == 0 || tileHeight == 0) {
        *error = Corrupt(path);
        return false;
    }
    if (!CheckTileBuffer(tileWidth, tileHeight, tileRowBytes * bufferRows, image, memoryBudget,
                         path, error))
        return false;
    std::vector<uint8_t> tile;
    if (!TryAssign(&tile, size_t(tileRowBytes * bufferRows), uint8_t(0))) {
        *error = path + ": out of memory for the image";
        return false;
    }
    for (int sample = 0; sample < (separate ? layout.samples : 1); ++sample) {
        for (uint32_t top = 0; top < layout.height; top += tileHeight) {
            const uint32_t rows = std::min(tileHeight, layout.height - top);
            for (uint32_t left = 0; left < layout.width; left += tileWidth) {
                const uint32_t index = TIFFComputeTile(tiff, left, top, 0, uint16_t(sample));
                if (TIFFReadEncodedTile(tiff, index, tile.data(),
                                        tmsize_t(tileRowBytes * rows)) < 0) {
                    *error = Corrupt(path);
                    return false;
                }
                const uint32_t columns = std::min(tileWidth, layout.width - left);
                for (uint32_t r = 0; r < rows; ++r)
                    PutColumns(layout, tile.data() + size_t(r * tileRowBytes),
                               separate ? sample : 0, planes, int(top + r), left, columns,
                               image);
            }
        }
    }
    return true;
}

void ReadTiffMetadata(TIFF* tiff, PictureMetadata* metadata) {
    uint32_t iccSize = 0;
    void* icc = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &iccSize, &icc) && icc && iccSize > 0) {
        const uint8_t* bytes = static_cast<const uint8_t*>(icc);
        metadata->iccProfile.assign(bytes, bytes + iccSize);
    }
    float x = 0, y = 0;
    uint16_t code = RESUNIT_INCH;
    ResolutionUnit unit = resolutionInch;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &code);
    if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) &&
        TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) && UnitOfTiffCode(code, &unit))
        metadata->resolution = StoredResolution(unit, x, y);
    if (metadata->resolution.known) FitTiffResolution(&metadata->resolution);
    size_t count = 0;
    const TextField* fields = TextFields(&count);
    size_t textBytes = 0;
    for (size_t i = 0; i < count; ++i) {
        const char* text = nullptr;
        if (fields[i].tiffTag == 0 || fields[i].tiffWhenFree ||
            !TIFFGetField(tiff, uint32_t(fields[i].tiffTag), &text) || !text || !*text)
            continue;
        const size_t size = strlen(text);
        if (size > kMaxTextBytes - textBytes) continue;
        textBytes += size;
        metadata->texts.push_back(PictureText{fields[i].keyword, text});
    }
}

}  // namespace

bool CheckPictureSize(uint64_t width, uint64_t height, uint64_t pixelBytes, uint64_t budget,
                      const std::string& path, std::string* error) {
    // Sides are limited by memory and by the record's 31-bit row strides.
    if (width == 0 || height == 0 || width * pixelBytes > uint64_t(kMaxRowBytes) ||
        height > uint64_t(INT32_MAX)) {
        *error = path + ": " + std::to_string(width) + "x" + std::to_string(height) +
                 " pixels; filterhost takes pictures of at least 1 pixel a side whose rows "
                 "hold at most " +
                 std::to_string(kMaxRowBytes >> 20) + " MB";
        return false;
    }
    // The picture as read, the result, and the decoder's rows with room to spare.
    const uint64_t needed = width * height * pixelBytes * 3;
    if (needed <= budget) return true;
    *error = path + ": " + std::to_string(width) + "x" + std::to_string(height) +
             " pixels need more memory than the host has";
    return false;
}

namespace {

// A thread count that the picture's size and the cores choose.
const unsigned kThreadsByTheWork = ~0u;

unsigned StripThreads(TIFF* tiff, unsigned threads, uint64_t bytes) {
    const uint64_t stripBytes = uint64_t(std::max<tmsize_t>(TIFFStripSize(tiff), 0));
    if (threads == kThreadsByTheWork)
        return TiffThreadsFor(bytes, TIFFNumberOfStrips(tiff), stripBytes,
                              std::thread::hardware_concurrency());
    return TiffThreadsFor(UINT64_MAX, TIFFNumberOfStrips(tiff), stripBytes, threads);
}

bool ReadTiffWith(const std::string& path, uint64_t memoryBudget, unsigned threads,
                  HostImage* image, PictureMetadata* metadata, std::string* error) {
    TiffHandle file;
    file.tiff = OpenTiff(path, "r");
    if (!file.tiff) {
        *error = gTiffError.find("Cannot open") != std::string::npos ? "cannot open " + path
                                                                     : Corrupt(path);
        return false;
    }
    TiffLayout layout;
    if (!ReadLayout(file.tiff, path, &layout, error)) return false;
    if (!CheckPictureSize(layout.width, layout.height,
                          uint64_t(layout.samples) * layout.bits / 8, memoryBudget, path,
                          error) ||
        !CheckStoredData(
            file.tiff, path,
            uint64_t(layout.width) * layout.height * layout.samples * (layout.bits / 8), error))
        return false;
    *image = HostImage();
    image->width = int(layout.width);
    image->height = int(layout.height);
    image->colourPlanes = layout.colourPlanes;
    image->hasAlpha = layout.alpha;
    image->bytesPerSample = layout.bits / 8;
    if (!TryAssign(&image->pixels, size_t(image->RowBytes()) * size_t(image->height),
                   uint8_t(0))) {
        *error = path + ": out of memory for the image";
        return false;
    }
    threads = StripThreads(file.tiff, threads, image->pixels.size());
    const bool read = TIFFIsTiled(file.tiff)
                          ? ReadTiles(file.tiff, layout, path, image, memoryBudget, error)
                      : threads > 1 ? ReadStrips(file.tiff, layout, path, threads, image, error)
                                    : ReadScanlines(file.tiff, layout, path, image, error);
    if (!read) return false;
    if (image->colourPlanes == 4) InvertInkPlanes(image);
    ReadTiffMetadata(file.tiff, metadata);
    WarnOfOtherPages(file.tiff, path, metadata);
    return true;
}

}  // namespace

bool ReadTiff(const std::string& path, uint64_t memoryBudget, HostImage* image,
              PictureMetadata* metadata, std::string* error) {
    return ReadTiffWith(path, memoryBudget, kThreadsByTheWork, image, metadata, error);
}

bool ReadTiffOnThreads(const std::string& path, uint64_t memoryBudget, unsigned threads,
                       HostImage* image, PictureMetadata* metadata, std::string* error) {
    return ReadTiffWith(path, memoryBudget, threads, image, metadata, error);
}

namespace {

void WriteTiffMetadata(TIFF* tiff, const PictureMetadata& metadata) {
    if (!metadata.iccProfile.empty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(metadata.iccProfile.size()),
                     metadata.iccProfile.data());
    if (metadata.resolution.known) {
        float x = 0, y = 0;
        uint16_t unit = RESUNIT_INCH;
        TiffResolution(metadata.resolution, &x, &y, &unit);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, x);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, y);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, unit);
    }
    for (const auto& text : TiffTexts(metadata))
        TIFFSetField(tiff, uint32_t(text.first), text.second.c_str());
}

// A strip of rows in file order: 16-bit samples back to 0..65535, CMYK's colour
// planes back to the ink (0 none).
void FileRows(const HostImage& image, int top, int rows, uint8_t* to) {
    const size_t planes = size_t(image.TotalPlanes());
    const size_t pixels = size_t(image.width) * size_t(rows);
    const size_t first = size_t(top) * size_t(image.width) * planes;
    // The ink planes are the first four of a CMYK picture; alpha stays as it is.
    const size_t turned = image.colourPlanes == 4 ? 4 : 0;
    if (image.bytesPerSample == 1) {
        const uint8_t* from = image.pixels.data() + first;
        if (turned == 0) {
            memcpy(to, from, pixels * planes);
            return;
        }
        for (size_t i = 0; i < pixels; ++i, from += planes, to += planes) {
            for (size_t p = 0; p < turned; ++p) to[p] = uint8_t(255 - from[p]);
            for (size_t p = turned; p < planes; ++p) to[p] = from[p];
        }
        return;
    }
    const uint16_t* from = reinterpret_cast<const uint16_t*>(image.pixels.data()) + first;
    for (size_t i = 0; i < pixels; ++i, from += planes, to += 2 * planes)
        for (size_t p = 0; p < planes; ++p) {
            const uint16_t v = HostToFile16(p < turned ? uint16_t(32768 - from[p]) : from[p]);
            memcpy(to + 2 * p, &v, 2);
        }
}

const size_t kStripBytes = 1 << 20;

// Deflated on threads threads where libtiff's own encoder can be matched byte for
// byte; one strip after another through libtiff's encoder otherwise (threads 0).
bool WriteTiffFile(TIFF* tiff, const HostImage& image, const PictureMetadata& metadata,
                   unsigned threads) {
    const uint16_t photometric = image.colourPlanes == 4   ? PHOTOMETRIC_SEPARATED
                                 : image.colourPlanes == 3 ? PHOTOMETRIC_RGB
                                                           : PHOTOMETRIC_MINISBLACK;
    const int rowsPerStrip = int(std::max<size_t>(1, kStripBytes / size_t(image.RowBytes())));
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(image.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(image.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(image.bytesPerSample * 8));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(image.TotalPlanes()));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    if (photometric == PHOTOMETRIC_SEPARATED) TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
    if (image.hasAlpha) {
        const uint16_t type = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), &type);
    }
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // Deflate at its fastest level with the horizontal predictor: lossless, and the
    // runs of empty and full samples a halftone is made of compress well and quickly.
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_ZIPQUALITY, 1);
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(rowsPerStrip));
    WriteTiffMetadata(tiff, metadata);
    if (threads > 0 && CanWriteDeflateStrips(tiff)) {
        threads = StripThreads(tiff, threads, image.pixels.size());
        return WriteDeflateStrips(tiff, threads, [&](uint32_t index, uint8_t* to) {
            const int top = int(index) * rowsPerStrip;
            const int rows = std::min(rowsPerStrip, image.height - top);
            FileRows(image, top, rows, to);
            return size_t(rows) * size_t(image.RowBytes());
        });
    }
    std::vector<uint8_t> strip;
    if (!TryAssign(&strip, size_t(image.RowBytes()) * size_t(rowsPerStrip), uint8_t(0)))
        return false;
    for (int top = 0, index = 0; top < image.height; top += rowsPerStrip, ++index) {
        const int rows = std::min(rowsPerStrip, image.height - top);
        FileRows(image, top, rows, strip.data());
        if (TIFFWriteEncodedStrip(tiff, uint32_t(index), strip.data(),
                                  tmsize_t(size_t(rows) * size_t(image.RowBytes()))) < 0)
            return false;
    }
    return true;
}

}  // namespace

bool WriteTiff(const std::string& path, const HostImage& image, const PictureMetadata& metadata,
               std::string* error) {
    return WriteTiffOnThreads(path, image, metadata, kThreadsByTheWork, error);
}

bool WriteTiffOnThreads(const std::string& path, const HostImage& image,
                        const PictureMetadata& metadata, unsigned threads, std::string* error) {
    TIFF* tiff = OpenTiff(path, "w");
    if (!tiff) {
        *error = "cannot create " + path;
        return false;
    }
    const bool written = WriteTiffFile(tiff, image, metadata, threads);
    const bool flushed = written && TIFFFlush(tiff) == 1;
    TIFFClose(tiff);
    if (written && flushed) return true;
    remove(path.c_str());
    *error = "cannot write " + path + (gTiffError.empty() ? "" : " (" + gTiffError + ")");
    return false;
}
