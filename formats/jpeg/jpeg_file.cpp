// JPEG through libjpeg-turbo. The library reports a fatal error by calling error_exit,
// which must not return: it jumps back to the call that began the work. No object
// with a destructor lives between that point and the jump, so nothing is skipped.
// CMYK JPEGs are written, as editors write them, with the Adobe marker and their
// samples stored with full scale meaning no ink: the host's own convention.
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <thread>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include "ink_planes.h"
#include "jpeg_bands.h"
#include "jpeg_icc.h"
#include "metadata_table.h"
#include "no_throw.h"
#include "print_files.h"

namespace {

struct JpegErrors {
    jpeg_error_mgr manager;
    jmp_buf back;
    char message[JMSG_LENGTH_MAX];
    bool warned;
};

void JumpBack(j_common_ptr info) {
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    longjmp(errors->back, 1);
}

// A warning (level -1) means damaged data that the decoder would paper over; but an
// unknown JFIF version concerns the density alone, which the reader leaves out.
void KeepWarning(j_common_ptr info, int level) {
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
    if (level >= 0 || errors->warned || info->err->msg_code == JWRN_JFIF_MAJOR) return;
    errors->warned = true;
    (*info->err->format_message)(info, errors->message);
}

void SetUpErrors(JpegErrors* errors) {
    memset(errors, 0, sizeof *errors);
    jpeg_std_error(&errors->manager);
    errors->manager.error_exit = JumpBack;
    errors->manager.emit_message = KeepWarning;
}

// What the decoder found, read in the guarded part.
struct JpegPicture {
    JDIMENSION width = 0, height = 0;
    int components = 0;
    bool adobeCmyk = false;
};

// Reads the header and the markers the picture carries beside its samples.
void ReadJpegHeader(jpeg_decompress_struct* info, JpegPicture* picture) {
    jpeg_save_markers(info, JPEG_COM, 0xFFFF);
    jpeg_save_markers(info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(info, TRUE);
    if (info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK)
        info->out_color_space = JCS_CMYK;
    else if (info->num_components == 1)
        info->out_color_space = JCS_GRAYSCALE;
    else
        info->out_color_space = JCS_RGB;
    picture->width = info->image_width;
    picture->height = info->image_height;
    picture->components = info->out_color_space == JCS_CMYK        ? 4
                          : info->out_color_space == JCS_GRAYSCALE ? 1
                                                                   : 3;
    picture->adobeCmyk = info->saw_Adobe_marker;
}

// The bytes the decoder keeps beside the picture: a progressive or multi-scan file's
// coefficients, 64 of 2 bytes for each block of each component, for the whole picture.
uint64_t CoefficientBytes(const jpeg_decompress_struct* info) {
    if (!info->progressive_mode && info->comps_in_scan >= info->num_components) return 0;
    uint64_t bytes = 0;
    for (int c = 0; c < info->num_components; ++c)
        bytes += uint64_t(info->comp_info[c].width_in_blocks) *
                 uint64_t(info->comp_info[c].height_in_blocks) * 128;
    return bytes;
}

// Whether the file is large enough for the picture it declares. Huffman coding spends
// a bit at least on each block of 8x8 pixels in the first scan; arithmetic coding can
// spend far less, and is bounded by the memory budget only.
bool FileHoldsPicture(const jpeg_decompress_struct* info, uint64_t fileBytes) {
    if (info->arith_code) return true;
    const uint64_t blocks = (uint64_t(info->image_width) + 7) / 8 *
                            ((uint64_t(info->image_height) + 7) / 8);
    return fileBytes * 8 >= blocks;
}

// Whether the decoder's own buffers fit in what the picture leaves of the budget.
bool DecoderFits(const jpeg_decompress_struct* info, uint64_t pictureBytes, uint64_t budget) {
    const uint64_t reserved = std::min(budget / 3, pictureBytes) * 3;
    return CoefficientBytes(info) <= budget - reserved;
}

uint64_t FileBytes(FILE* file) {
    if (fseek(file, 0, SEEK_END) != 0) return UINT64_MAX;
    const long size = ftell(file);
    rewind(file);
    return size < 0 ? UINT64_MAX : uint64_t(size);
}

std::string TooLarge(const std::string& path, uint64_t width, uint64_t height) {
    return path + ": " + std::to_string(width) + "x" + std::to_string(height) +
           " pixels need more memory than the host has";
}

void TakeMarkers(jpeg_decompress_struct* info, const std::string& path,
                 PictureMetadata* metadata) {
    std::vector<App2Marker> app2;
    for (jpeg_saved_marker_ptr m = info->marker_list; m; m = m->next) {
        if (m->marker == JPEG_APP0 + 2) app2.push_back(App2Marker{m->data, m->data_length});
        if (m->marker == JPEG_COM)
            metadata->texts.push_back(PictureText{
                "Comment", std::string(reinterpret_cast<const char*>(m->data), m->data_length)});
    }
    std::string why;
    if (!JoinIccMarkers(app2, &metadata->iccProfile, &why))
        metadata->warnings.push_back(path + ": its colour profile is left out (" + why +
                                     " among its ICC markers)");
    if (!info->saw_JFIF_marker) return;
    ResolutionUnit unit = resolutionNone;
    if (info->JFIF_major_version != 1) {
        metadata->warnings.push_back(path + ": its resolution is left out (JFIF version " +
                                     std::to_string(info->JFIF_major_version) + "." +
                                     std::to_string(info->JFIF_minor_version / 10) +
                                     std::to_string(info->JFIF_minor_version % 10) +
                                     ", where 1.xx is known)");
    } else if (info->density_unit == 0 && info->X_density == 1 && info->Y_density == 1) {
        // The density JFIF writers give a picture of no resolution: square pixels only.
    } else if (UnitOfJfifCode(info->density_unit, &unit)) {
        metadata->resolution = StoredResolution(unit, info->X_density, info->Y_density);
    }
}

// The guarded decode: returns false after an error jumped back. Memory for the picture
// is taken once the decoder has started, so that a progressive file shows its data
// before the picture's memory is spent on it.
bool DecodeGuarded(FILE* file, JpegErrors* errors, jpeg_decompress_struct* info,
                   HostImage* image, PictureMetadata* metadata, uint64_t budget,
                   const std::string& path, std::string* error, bool* sizeRefused) {
    if (setjmp(errors->back)) return false;
    const uint64_t fileBytes = FileBytes(file);
    jpeg_create_decompress(info);
    jpeg_stdio_src(info, file);
    JpegPicture picture;
    ReadJpegHeader(info, &picture);
    if (!CheckPictureSize(picture.width, picture.height, uint64_t(picture.components), budget,
                          path, error)) {
        *sizeRefused = true;
        return false;
    }
    const uint64_t pictureBytes = uint64_t(picture.width) * picture.height *
                                  uint64_t(picture.components);
    if (!FileHoldsPicture(info, fileBytes)) {
        *error = path + " is a corrupt JPEG image (its " + std::to_string(fileBytes) +
                 " bytes are too few for " + std::to_string(picture.width) + "x" +
                 std::to_string(picture.height) + " pixels)";
        *sizeRefused = true;
        return false;
    }
    if (!DecoderFits(info, pictureBytes, budget)) {
        *error = TooLarge(path, picture.width, picture.height);
        *sizeRefused = true;
        return false;
    }
    // The markers before the picture data are there once the header is read.
    TakeMarkers(info, path, metadata);
    jpeg_start_decompress(info);
    if (errors->warned) return false;
    image->width = int(picture.width);
    image->height = int(picture.height);
    image->colourPlanes = picture.components;
    image->hasAlpha = false;
    image->bytesPerSample = 1;
    if (!TryAssign(&image->pixels, size_t(image->RowBytes()) * size_t(image->height),
                   uint8_t(0))) {
        *error = path + ": out of memory for the image";
        *sizeRefused = true;
        return false;
    }
    if (DecodeJpegFileInBands(path, *info, image)) {
        jpeg_abort_decompress(info);
    } else {
        while (info->output_scanline < info->output_height) {
            JSAMPROW row = image->pixels.data() +
                           size_t(info->output_scanline) * image->RowBytes();
            jpeg_read_scanlines(info, &row, 1);
            if (errors->warned) return false;
        }
        jpeg_finish_decompress(info);
        if (errors->warned) return false;
    }
    // A CMYK JPEG without the Adobe marker stores ink the plain way (0 no ink).
    if (picture.components == 4 && !picture.adobeCmyk) InvertInkPlanes(image);
    return true;
}

}  // namespace

bool ReadJpeg(const std::string& path, uint64_t memoryBudget, HostImage* image,
              PictureMetadata* metadata, std::string* error) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) {
        *error = "cannot open " + path;
        return false;
    }
    JpegErrors errors;
    SetUpErrors(&errors);
    jpeg_decompress_struct info;
    memset(&info, 0, sizeof info);
    info.err = &errors.manager;
    bool sizeRefused = false;
    *image = HostImage();
    const bool read = DecodeGuarded(file, &errors, &info, image, metadata, memoryBudget, path,
                                    error, &sizeRefused);
    jpeg_destroy_decompress(&info);
    fclose(file);
    if (read) return true;
    // The decoder's own allocations failing (a 32-bit process's address space) say so in
    // words of the picture, not of the decoder's memory manager.
    const int code = errors.manager.msg_code;
    if (!sizeRefused && (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE))
        *error = TooLarge(path, info.image_width, info.image_height);
    else if (!sizeRefused)
        *error = path + " is a corrupt JPEG image (" + errors.message + ")";
    *image = HostImage();
    return false;
}

bool JpegCanHold(const HostImage& image, std::string* why) {
    if (image.bytesPerSample == 1 && !image.hasAlpha) return true;
    *why = image.hasAlpha ? "JPEG holds no transparency" : "JPEG holds 8-bit samples only";
    return false;
}

bool JpegCanHoldMetadata(const PictureMetadata& metadata, std::string* why) {
    if (metadata.iccProfile.size() <= kMostJpegIccBytes) return true;
    *why = "its colour profile of " + std::to_string(metadata.iccProfile.size()) +
           " bytes is larger than JPEG holds (" + std::to_string(kMostJpegIccBytes) + ")";
    return false;
}

namespace {

// A picture of several bands: the file header goes into memory first, the bands behind
// it into the file (jpeg_bands.h).
struct BandedOutput {
    unsigned char* prefix = nullptr;
    unsigned long prefixSize = 0;
    std::string error;
};

bool EncodeGuarded(FILE* file, JpegErrors* errors, jpeg_compress_struct* info,
                   const HostImage& image, const PictureMetadata& metadata, int quality,
                   BandedOutput* banded) {
    if (setjmp(errors->back)) return false;
    jpeg_create_compress(info);
    info->image_width = JDIMENSION(image.width);
    info->image_height = JDIMENSION(image.height);
    info->input_components = image.colourPlanes;
    info->in_color_space = image.colourPlanes == 4   ? JCS_CMYK
                           : image.colourPlanes == 3 ? JCS_RGB
                                                     : JCS_GRAYSCALE;
    jpeg_set_defaults(info);
    jpeg_set_quality(info, quality, TRUE);
    const bool inBands = JpegEncodesInBands(*info);
    if (inBands)
        jpeg_mem_dest(info, &banded->prefix, &banded->prefixSize);
    else
        jpeg_stdio_dest(info, file);
    const PictureResolution& r = metadata.resolution;
    UINT8 unit = 0;
    UINT16 x = 1, y = 1;
    JfifDensity(r, &unit, &x, &y);
    if (r.known && image.colourPlanes != 4) {
        info->density_unit = unit;
        info->X_density = x;
        info->Y_density = y;
    }
    // JFIF carries the density; the library leaves it out of a CMYK JPEG, where it goes
    // by hand, as editors write it.
    jpeg_start_compress(info, TRUE);
    if (image.colourPlanes == 4 && r.known) {
        const JOCTET jfif[14] = {
            'J',       'F', 'I', 'F', 0, 1, 2, unit, JOCTET(x >> 8), JOCTET(x), JOCTET(y >> 8),
            JOCTET(y), 0,   0};
        jpeg_write_marker(info, JPEG_APP0, jfif, 14);
    }
    if (!metadata.iccProfile.empty())
        jpeg_write_icc_profile(info, metadata.iccProfile.data(),
                               unsigned(metadata.iccProfile.size()));
    for (const std::string& comment : JpegComments(metadata))
        jpeg_write_marker(info, JPEG_COM, reinterpret_cast<const JOCTET*>(comment.data()),
                          unsigned(comment.size() > 65533 ? 65533 : comment.size()));
    if (inBands) {
        // The memory destination says where its bytes are once it is ended.
        (*info->dest->term_destination)(info);
        const bool written = WriteJpegBands(info, banded->prefix, banded->prefixSize, image,
                                            quality, std::thread::hardware_concurrency(), file,
                                            &banded->error);
        if (!written)
            snprintf(errors->message, sizeof errors->message, "%s", banded->error.c_str());
        return written;
    }
    const uint8_t* rows = image.pixels.data();
    while (info->next_scanline < info->image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rows +
                                            size_t(info->next_scanline) * image.RowBytes());
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

}  // namespace

bool WriteJpeg(const std::string& path, const HostImage& image, const PictureMetadata& metadata,
               int quality, std::string* error) {
    std::string why;
    if (!JpegCanHold(image, &why) || !JpegCanHoldMetadata(metadata, &why)) {
        *error = "cannot write " + path + ": " + why;
        return false;
    }
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) {
        *error = "cannot create " + path;
        return false;
    }
    JpegErrors errors;
    SetUpErrors(&errors);
    jpeg_compress_struct info;
    memset(&info, 0, sizeof info);
    info.err = &errors.manager;
    BandedOutput banded;
    const bool encoded = EncodeGuarded(file, &errors, &info, image, metadata, quality, &banded);
    jpeg_destroy_compress(&info);
    free(banded.prefix);
    const bool closed = fclose(file) == 0;
    if (encoded && closed) return true;
    remove(path.c_str());
    *error = "cannot write " + path + (encoded ? "" : std::string(" (") + errors.message + ")");
    return false;
}
