// JPEG through libjpeg-turbo. The library reports a fatal error by calling error_exit,
// which must not return: it jumps back to the call that began the work. No object
// with a destructor lives between that point and the jump, so nothing is skipped.
// CMYK JPEGs are written, as editors write them, with the Adobe marker and their
// samples stored with full scale meaning no ink: the host's own convention.
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <thread>

#include <jpeglib.h>

#include "ink_planes.h"
#include "jpeg_bands.h"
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

// A warning (level -1) means damaged data that the decoder would paper over.
void KeepWarning(j_common_ptr info, int level) {
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
    if (level >= 0 || errors->warned) return;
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

void TakeMarkers(jpeg_decompress_struct* info, PictureMetadata* metadata) {
    JOCTET* icc = nullptr;
    unsigned int iccSize = 0;
    if (jpeg_read_icc_profile(info, &icc, &iccSize) && icc) {
        metadata->iccProfile.assign(icc, icc + iccSize);
        free(icc);
    }
    for (jpeg_saved_marker_ptr m = info->marker_list; m; m = m->next)
        if (m->marker == JPEG_COM)
            metadata->texts.push_back(PictureText{
                "Comment", std::string(reinterpret_cast<const char*>(m->data), m->data_length)});
    if (info->saw_JFIF_marker && info->X_density > 0 && info->Y_density > 0) {
        metadata->resolution.known = true;
        metadata->resolution.unit = info->density_unit == 1   ? resolutionInch
                                    : info->density_unit == 2 ? resolutionCentimetre
                                                              : resolutionNone;
        metadata->resolution.x = info->X_density;
        metadata->resolution.y = info->Y_density;
    }
}

// The guarded decode: returns false after an error jumped back.
bool DecodeGuarded(FILE* file, JpegErrors* errors, jpeg_decompress_struct* info,
                   HostImage* image, PictureMetadata* metadata, uint64_t budget,
                   const std::string& path, std::string* error, bool* sizeRefused) {
    if (setjmp(errors->back)) return false;
    jpeg_create_decompress(info);
    jpeg_stdio_src(info, file);
    JpegPicture picture;
    ReadJpegHeader(info, &picture);
    if (!CheckPictureSize(picture.width, picture.height, uint64_t(picture.components), budget,
                          path, error)) {
        *sizeRefused = true;
        return false;
    }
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
    // The markers before the picture data are there once the header is read.
    TakeMarkers(info, metadata);
    if (DecodeJpegFileInBands(path, *info, image)) {
        jpeg_abort_decompress(info);
    } else {
        jpeg_start_decompress(info);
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
    if (!sizeRefused) *error = path + " is a corrupt JPEG image (" + errors.message + ")";
    *image = HostImage();
    return false;
}

bool JpegCanHold(const HostImage& image, std::string* why) {
    if (image.bytesPerSample == 1 && !image.hasAlpha) return true;
    *why = image.hasAlpha ? "JPEG holds no transparency" : "JPEG holds 8-bit samples only";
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
    if (r.known && image.colourPlanes != 4) {
        info->density_unit = UINT8(r.unit == resolutionInch         ? 1
                                   : r.unit == resolutionCentimetre ? 2
                                                                    : 0);
        info->X_density = UINT16(r.x + 0.5 > 65535 ? 65535 : r.x + 0.5);
        info->Y_density = UINT16(r.y + 0.5 > 65535 ? 65535 : r.y + 0.5);
    }
    // JFIF carries the density; the library leaves it out of a CMYK JPEG, where it goes
    // by hand, as editors write it.
    jpeg_start_compress(info, TRUE);
    if (image.colourPlanes == 4 && r.known) {
        const UINT16 x = UINT16(r.x + 0.5 > 65535 ? 65535 : r.x + 0.5);
        const UINT16 y = UINT16(r.y + 0.5 > 65535 ? 65535 : r.y + 0.5);
        const JOCTET jfif[14] = {'J',
                                 'F',
                                 'I',
                                 'F',
                                 0,
                                 1,
                                 2,
                                 JOCTET(r.unit == resolutionInch         ? 1
                                        : r.unit == resolutionCentimetre ? 2
                                                                         : 0),
                                 JOCTET(x >> 8),
                                 JOCTET(x),
                                 JOCTET(y >> 8),
                                 JOCTET(y),
                                 0,
                                 0};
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
    if (!JpegCanHold(image, &why)) {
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
