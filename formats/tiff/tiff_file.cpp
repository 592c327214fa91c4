// TIFF through libtiff. Its errors and warnings go to handlers that keep the first
// error's text for the message instead of printing it.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include <tiffio.h>

#include "ink_planes.h"
#include "no_throw.h"
#include "png_check.h"
#include "print_files.h"

namespace {

std::string gTiffError;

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

TIFF* OpenTiff(const std::string& path, const char* mode) {
    gTiffError.clear();
    TIFFSetErrorHandler(KeepTiffError);
    TIFFSetWarningHandler(IgnoreTiffWarning);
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

// One sample from the file into the host's image: 16-bit to the plug-in range, grey
// stored as white-is-zero turned around.
void PutSamples(const TiffLayout& layout, const uint8_t* from, int firstPlane, int planes,
                int row, HostImage* image) {
    for (uint32_t column = 0; column < layout.width; ++column) {
        for (int p = 0; p < planes; ++p) {
            const size_t at = size_t(column) * size_t(planes) + size_t(p);
            uint32_t v;
            if (layout.bits == 16) {
                uint16_t s;
                memcpy(&s, from + 2 * at, 2);
                if (layout.photometric == PHOTOMETRIC_MINISWHITE && firstPlane + p == 0)
                    s = uint16_t(65535 - s);
                v = FileToHost16(s);
            } else {
                v = from[at];
                if (layout.photometric == PHOTOMETRIC_MINISWHITE && firstPlane + p == 0)
                    v = 255 - v;
            }
            SetSample(image, row, int(column), firstPlane + p, v);
        }
    }
}

// A row of a strip decoded into the host's image: as it is for 8 bits, each sample to
// the plug-in's range for 16, and sample by sample for grey stored turned around.
void PutStripRow(const TiffLayout& layout, const uint8_t* from, uint32_t row, HostImage* image) {
    uint8_t* to = image->pixels.data() + size_t(row) * size_t(image->RowBytes());
    const size_t samples = size_t(layout.width) * layout.samples;
    if (layout.photometric == PHOTOMETRIC_MINISWHITE) {
        PutSamples(layout, from, 0, layout.samples, int(row), image);
    } else if (layout.bits == 8) {
        memcpy(to, from, samples);
    } else {
        for (size_t i = 0; i < samples; ++i) {
            uint16_t v;
            memcpy(&v, from + 2 * i, 2);
            v = FileToHost16(v);
            memcpy(to + 2 * i, &v, 2);
        }
    }
}

struct StripReading {
    const std::string* path;
    const TiffLayout* layout;
    HostImage* image;
    uint32_t strips;
    uint32_t rowsPerStrip;
    tmsize_t rowBytes;
    std::atomic<uint32_t> next{0};
    std::atomic<bool> failed{false};
};

// One reader's share: a handle of its own, the next strip nobody has taken, until none
// is left or one reader failed.
void ReadSomeStrips(StripReading* reading) {
    // Read, not mapped: a 32-bit process has no room for a map of a large file per reader.
    TIFF* tiff = TIFFOpen(reading->path->c_str(), "rm");
    std::vector<uint8_t> strip;
    const size_t stripBytes = size_t(reading->rowBytes) * reading->rowsPerStrip;
    if (!tiff || !TryAssign(&strip, stripBytes, uint8_t(0))) {
        reading->failed = true;
        if (tiff) TIFFClose(tiff);
        return;
    }
    const uint32_t height = reading->layout->height;
    for (uint32_t s = reading->next++; s < reading->strips && !reading->failed;
         s = reading->next++) {
        const uint32_t top = s * reading->rowsPerStrip;
        const uint32_t rows = std::min(reading->rowsPerStrip, height - top);
        const tmsize_t wanted = reading->rowBytes * tmsize_t(rows);
        if (TIFFReadEncodedStrip(tiff, s, strip.data(), wanted) != wanted) {
            reading->failed = true;
            break;
        }
        for (uint32_t r = 0; r < rows; ++r)
            PutStripRow(*reading->layout, strip.data() + size_t(r) * size_t(reading->rowBytes),
                        top + r, reading->image);
    }
    TIFFClose(tiff);
}

// A picture of many strips decodes them on every core, each reader through a handle of
// its own (libtiff's handles share nothing). False when it cannot, or when any strip
// fails: the reading row by row then finds the first fault and says what it is.
bool ReadStripsOnThreads(TIFF* tiff, const TiffLayout& layout, const std::string& path,
                         HostImage* image) {
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    const uint32_t strips = TIFFNumberOfStrips(tiff);
    const unsigned cores = std::thread::hardware_concurrency();
    // JPEG's colour mode is a setting of the first handle only.
    if (layout.planar != PLANARCONFIG_CONTIG || compression == COMPRESSION_JPEG ||
        rowsPerStrip == 0 || strips < 8 || cores < 2 ||
        uint64_t(strips) < (uint64_t(layout.height) + rowsPerStrip - 1) / rowsPerStrip)
        return false;
    StripReading reading;
    reading.path = &path;
    reading.layout = &layout;
    reading.image = image;
    reading.strips = strips;
    reading.rowsPerStrip = std::min(rowsPerStrip, layout.height);
    reading.rowBytes = TIFFScanlineSize(tiff);
    if (reading.rowBytes != tmsize_t(layout.width) * layout.samples * (layout.bits / 8))
        return false;
    // The handlers are the process's: the readers' faults are found again row by row.
    TIFFSetErrorHandler(IgnoreTiffWarning);
    const unsigned helpers = std::min<unsigned>(std::min(cores, 16u), strips / 4) - 1;
    std::vector<std::thread> started;
    try {
        for (unsigned i = 0; i < helpers; ++i) started.emplace_back(ReadSomeStrips, &reading);
    } catch (const std::system_error&) {
        // Fewer helpers: the strips are shared by those that started.
    }
    ReadSomeStrips(&reading);
    for (std::thread& thread : started) thread.join();
    TIFFSetErrorHandler(KeepTiffError);
    return !reading.failed;
}

bool ReadScanlines(TIFF* tiff, const TiffLayout& layout, const std::string& path,
                   HostImage* image, std::string* error) {
    if (ReadStripsOnThreads(tiff, layout, path, image)) return true;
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

// Tiled files through whole tiles; libtiff's scanline interface reads strips only.
bool ReadTiles(TIFF* tiff, const TiffLayout& layout, const std::string& path, HostImage* image,
               std::string* error) {
    uint32_t tileWidth = 0, tileHeight = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
    const bool separate = layout.planar == PLANARCONFIG_SEPARATE && layout.samples > 1;
    const int planes = separate ? 1 : layout.samples;
    const size_t sampleBytes = layout.bits / 8;
    std::vector<uint8_t> tile, line;
    if (tileWidth == 0 || tileHeight == 0 ||
        !TryAssign(&tile, size_t(TIFFTileSize(tiff)), uint8_t(0)) ||
        !TryAssign(&line, size_t(layout.width) * planes * sampleBytes, uint8_t(0))) {
        *error = tileWidth == 0 ? Corrupt(path) : path + ": out of memory for the image";
        return false;
    }
    for (int sample = 0; sample < (separate ? layout.samples : 1); ++sample) {
        for (uint32_t top = 0; top < layout.height; top += tileHeight) {
            for (uint32_t left = 0; left < layout.width; left += tileWidth) {
                if (TIFFReadTile(tiff, tile.data(), left, top, 0, uint16_t(sample)) < 0) {
                    *error = Corrupt(path);
                    return false;
                }
                const uint32_t columns = std::min(tileWidth, layout.width - left);
                for (uint32_t r = 0; r < tileHeight && top + r < layout.height; ++r) {
                    const size_t bytes = size_t(columns) * planes * sampleBytes;
                    memcpy(line.data(),
                           tile.data() + size_t(r) * tileWidth * planes * sampleBytes, bytes);
                    // The tile's columns land at left in the image.
                    for (uint32_t c = 0; c < columns; ++c)
                        for (int p = 0; p < planes; ++p) {
                            const size_t at = (size_t(c) * planes + p) * sampleBytes;
                            uint32_t v;
                            if (sampleBytes == 2) {
                                uint16_t s;
                                memcpy(&s, line.data() + at, 2);
                                v = FileToHost16(s);
                            } else {
                                v = line[at];
                            }
                            SetSample(image, int(top + r), int(left + c),
                                      (separate ? sample : 0) + p, v);
                        }
                }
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
    uint16_t unit = RESUNIT_INCH;
    if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) &&
        TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) && x > 0 && y > 0) {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
        metadata->resolution.known = true;
        metadata->resolution.unit = unit == RESUNIT_CENTIMETER ? resolutionCentimetre
                                    : unit == RESUNIT_NONE     ? resolutionNone
                                                               : resolutionInch;
        metadata->resolution.x = x;
        metadata->resolution.y = y;
    }
    static const int kTags[] = {270, 269, 305, 315, 33432};
    for (int tag : kTags) {
        const char* text = nullptr;
        if (TIFFGetField(tiff, uint32_t(tag), &text) && text && *text)
            metadata->texts.push_back(PictureText{KeywordOfTiffTag(tag), text});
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

bool ReadTiff(const std::string& path, uint64_t memoryBudget, HostImage* image,
              PictureMetadata* metadata, std::string* error) {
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
                          uint64_t(layout.samples) * layout.bits / 8, memoryBudget, path, error))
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
    const bool read = TIFFIsTiled(file.tiff)
                          ? ReadTiles(file.tiff, layout, path, image, error)
                          : ReadScanlines(file.tiff, layout, path, image, error);
    if (!read) return false;
    if (image->colourPlanes == 4) InvertInkPlanes(image);
    ReadTiffMetadata(file.tiff, metadata);
    return true;
}

namespace {

void WriteTiffMetadata(TIFF* tiff, const PictureMetadata& metadata) {
    if (!metadata.iccProfile.empty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(metadata.iccProfile.size()),
                     metadata.iccProfile.data());
    const PictureResolution& r = metadata.resolution;
    if (r.known) {
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(r.x));
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(r.y));
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT,
                     uint16_t(r.unit == resolutionCentimetre ? RESUNIT_CENTIMETER
                              : r.unit == resolutionNone     ? RESUNIT_NONE
                                                             : RESUNIT_INCH));
    }
    for (const auto& text : TiffTexts(metadata))
        TIFFSetField(tiff, uint32_t(text.first), text.second.c_str());
}

// A strip of rows in file order: 16-bit samples back to 0..65535, CMYK's colour
// planes back to the ink (0 none).
void FileRows(const HostImage& image, int top, int rows, uint8_t* to) {
    const int planes = image.TotalPlanes();
    const size_t samples = size_t(image.width) * size_t(planes) * size_t(rows);
    const size_t first = size_t(top) * size_t(image.width) * size_t(planes);
    const size_t inks = image.colourPlanes == 4 ? 4 : 0;
    if (image.bytesPerSample == 1) {
        const uint8_t* from = image.pixels.data() + first;
        memcpy(to, from, samples);
        // Pixel by pixel, not sample by sample: a division per sample cost more than
        // the deflating.
        for (size_t i = 0; inks > 0 && i < samples; i += size_t(planes))
            for (size_t p = 0; p < inks; ++p) to[i + p] = uint8_t(255 - from[i + p]);
        return;
    }
    const uint16_t* from = reinterpret_cast<const uint16_t*>(image.pixels.data()) + first;
    for (size_t i = 0; i < samples; i += size_t(planes))
        for (size_t p = 0; p < size_t(planes); ++p) {
            const uint16_t host = from[i + p];
            const uint16_t v = HostToFile16(p < inks ? uint16_t(32768 - host) : host);
            memcpy(to + 2 * (i + p), &v, 2);
        }
}

const size_t kStripBytes = 1 << 20;

// The tags of the picture's layout and its compression, the same in the file and in
// the scratch files its strips are compressed in.
void SetLayoutTags(TIFF* tiff, const HostImage& image, int rowsPerStrip) {
    const uint16_t photometric = image.colourPlanes == 4   ? PHOTOMETRIC_SEPARATED
                                 : image.colourPlanes == 3 ? PHOTOMETRIC_RGB
                                                           : PHOTOMETRIC_MINISBLACK;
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
}

int RowsPerStrip(const HostImage& image) {
    return int(std::max<size_t>(1, kStripBytes / size_t(image.RowBytes())));
}

int StripCount(const HostImage& image) {
    const int rows = RowsPerStrip(image);
    return (image.height + rows - 1) / rows;
}

// Strip index of the picture, in file order, into strip (of room for its rows).
tmsize_t FileStrip(const HostImage& image, int index, uint8_t* strip) {
    const int rowsPerStrip = RowsPerStrip(image);
    const int top = index * rowsPerStrip;
    const int rows = std::min(rowsPerStrip, image.height - top);
    FileRows(image, top, rows, strip);
    return tmsize_t(size_t(rows) * size_t(image.RowBytes()));
}

// A scratch TIFF for compressing strips apart from the file: libtiff compresses each
// strip afresh, so a strip's bytes are the same whichever file they go into. What is
// written while a strip is being compressed goes to that strip's bytes; the rest (the
// header, the directory) is only counted, so that libtiff's offsets stay consistent.
struct ScratchFile {
    uint64_t size = 0;
    uint64_t at = 0;
    std::vector<uint8_t>* strip = nullptr;
    bool full = false;  // memory ran out for a strip
};

tmsize_t ScratchRead(thandle_t, void*, tmsize_t) { return 0; }

tmsize_t ScratchWrite(thandle_t handle, void* from, tmsize_t size) {
    ScratchFile* file = static_cast<ScratchFile*>(handle);
    if (file->strip) {
        const uint8_t* bytes = static_cast<const uint8_t*>(from);
        file->full = file->full || !CatchingMemoryFull(false, [&] {
                         file->strip->insert(file->strip->end(), bytes, bytes + size);
                         return true;
                     });
    }
    file->at += uint64_t(size);
    file->size = std::max(file->size, file->at);
    return file->full ? -1 : size;
}

toff_t ScratchSeek(thandle_t handle, toff_t offset, int whence) {
    ScratchFile* file = static_cast<ScratchFile*>(handle);
    const uint64_t base = whence == SEEK_CUR ? file->at : whence == SEEK_END ? file->size : 0;
    file->at = base + offset;
    return file->at;
}

int ScratchClose(thandle_t) { return 0; }
toff_t ScratchSize(thandle_t handle) { return static_cast<ScratchFile*>(handle)->size; }
int ScratchMap(thandle_t, void**, toff_t*) { return 0; }
void ScratchUnmap(thandle_t, void*, toff_t) {}

struct StripWriting {
    const HostImage* image;
    int strips;
    std::vector<std::vector<uint8_t>> compressed;  // each strip's bytes, by index
    std::vector<std::atomic<bool>> done;           // compressed[s] is complete
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    // The file's side, on the calling thread only: the next strip to write.
    TIFF* tiff = nullptr;
    int written = 0;
    bool writeFailed = false;
};

// The strips compressed so far that come next in the file, written and let go: only
// the calling thread does this, and the strips in flight are all that is held.
void WriteCompressedStrips(StripWriting* writing) {
    while (!writing->writeFailed && writing->written < writing->strips &&
           writing->done[size_t(writing->written)].load()) {
        std::vector<uint8_t>& bytes = writing->compressed[size_t(writing->written)];
        if (TIFFWriteRawStrip(writing->tiff, uint32_t(writing->written), bytes.data(),
                              tmsize_t(bytes.size())) < 0)
            writing->writeFailed = true;
        std::vector<uint8_t>().swap(bytes);
        ++writing->written;
    }
}

// One compressor's share: a scratch file of its own, the next strip nobody has taken.
void CompressSomeStrips(StripWriting* writing, bool writesTheFile) {
    const HostImage& image = *writing->image;
    ScratchFile scratchFile;
    TIFF* scratch = TIFFClientOpen("strips", "w", &scratchFile, ScratchRead, ScratchWrite,
                                   ScratchSeek, ScratchClose, ScratchSize, ScratchMap,
                                   ScratchUnmap);
    std::vector<uint8_t> strip;
    if (!scratch ||
        !TryAssign(&strip, size_t(image.RowBytes()) * size_t(RowsPerStrip(image)), uint8_t(0))) {
        writing->failed = true;
        if (scratch) TIFFClose(scratch);
        return;
    }
    SetLayoutTags(scratch, image, RowsPerStrip(image));
    for (int s = writing->next++; s < writing->strips && !writing->failed; s = writing->next++) {
        const tmsize_t size = FileStrip(image, s, strip.data());
        scratchFile.strip = &writing->compressed[size_t(s)];
        const bool compressed = TIFFWriteEncodedStrip(scratch, uint32_t(s), strip.data(),
                                                      size) >= 0 &&
                                !scratchFile.full &&
                                uint64_t(scratchFile.strip->size()) ==
                                    TIFFGetStrileByteCount(scratch, uint32_t(s));
        scratchFile.strip = nullptr;
        if (!compressed) {
            writing->failed = true;
            break;
        }
        writing->done[size_t(s)].store(true);
        if (writesTheFile) WriteCompressedStrips(writing);
    }
    TIFFClose(scratch);
}

enum StripsOnThreads { stripsNotWritten, stripsWritten, stripsFailed };

// The strips compressed on every core and written in their order as they are: the
// same file as compressing them one after the other into it. stripsNotWritten when
// they could not be compressed so and the file has no strip yet.
StripsOnThreads WriteStripsOnThreads(TIFF* tiff, const HostImage& image) {
    const unsigned cores = std::thread::hardware_concurrency();
    StripWriting writing;
    writing.image = &image;
    writing.strips = StripCount(image);
    writing.tiff = tiff;
    if (writing.strips < 4 || cores < 2) return stripsNotWritten;
    if (!CatchingMemoryFull(false, [&] {
            writing.compressed.resize(size_t(writing.strips));
            std::vector<std::atomic<bool>>(size_t(writing.strips)).swap(writing.done);
            return true;
        }))
        return stripsNotWritten;
    // The handlers are the process's: a compressor's fault is found again by the
    // writing strip after strip.
    TIFFSetErrorHandler(IgnoreTiffWarning);
    const unsigned helpers = std::min<unsigned>(std::min(cores, 16u),
                                                unsigned(writing.strips) / 2) -
                             1;
    std::vector<std::thread> started;
    try {
        for (unsigned i = 0; i < helpers; ++i)
            started.emplace_back(CompressSomeStrips, &writing, false);
    } catch (const std::system_error&) {
        // Fewer helpers: the strips are shared by those that started.
    }
    CompressSomeStrips(&writing, true);
    for (std::thread& thread : started) thread.join();
    TIFFSetErrorHandler(KeepTiffError);
    if (!writing.failed) WriteCompressedStrips(&writing);
    if (writing.written == 0 && !writing.writeFailed) return stripsNotWritten;
    return writing.failed || writing.writeFailed || writing.written < writing.strips
               ? stripsFailed
               : stripsWritten;
}

bool WriteTiffFile(TIFF* tiff, const HostImage& image, const PictureMetadata& metadata) {
    const int rowsPerStrip = RowsPerStrip(image);
    SetLayoutTags(tiff, image, rowsPerStrip);
    WriteTiffMetadata(tiff, metadata);
    const StripsOnThreads onThreads = WriteStripsOnThreads(tiff, image);
    if (onThreads != stripsNotWritten) return onThreads == stripsWritten;
    std::vector<uint8_t> strip;
    if (!TryAssign(&strip, size_t(image.RowBytes()) * size_t(rowsPerStrip), uint8_t(0)))
        return false;
    for (int index = 0; index < StripCount(image); ++index) {
        const tmsize_t size = FileStrip(image, index, strip.data());
        if (TIFFWriteEncodedStrip(tiff, uint32_t(index), strip.data(), size) < 0) return false;
    }
    return true;
}

}  // namespace

bool WriteTiff(const std::string& path, const HostImage& image, const PictureMetadata& metadata,
               std::string* error) {
    TIFF* tiff = OpenTiff(path, "w");
    if (!tiff) {
        *error = "cannot create " + path;
        return false;
    }
    const bool written = WriteTiffFile(tiff, image, metadata);
    const bool flushed = written && TIFFFlush(tiff) == 1;
    TIFFClose(tiff);
    if (written && flushed) return true;
    remove(path.c_str());
    *error = "cannot write " + path + (gTiffError.empty() ? "" : " (" + gTiffError + ")");
    return false;
}
