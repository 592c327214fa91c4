#include "picture_io.h"

#include <stdio.h>

#include "picture_format.h"
#include "png_metadata.h"
#include "print_files.h"

// The format the file's first bytes name, else the one its name says, else PNG (whose
// reader says what is wrong with the file).
PictureFormat FormatOfFile(const std::string& path) {
    uint8_t start[8] = {0};
    size_t size = 0;
    if (FILE* file = fopen(path.c_str(), "rb")) {
        size = fread(start, 1, sizeof start, file);
        fclose(file);
    }
    const PictureFormat format = FormatOfSignature(start, size);
    if (format != formatUnknown) return format;
    const PictureFormat named = FormatOfExtension(path);
    return named != formatUnknown ? named : formatPng;
}

bool ReadPicture(const std::string& path, uint64_t memoryBudget, HostImage* image,
                 PictureMetadata* metadata, std::string* error) {
    *metadata = PictureMetadata();
    switch (FormatOfFile(path)) {
    case formatTiff:
        return ReadTiff(path, memoryBudget, image, metadata, error);
    case formatJpeg:
        return ReadJpeg(path, memoryBudget, image, metadata, error);
    default:
        if (!ReadPng(path, image, error, memoryBudget)) return false;
        ReadPngMetadata(path, metadata);
        return true;
    }
}

bool OutputCanHold(const std::string& path, const HostImage& image,
                   const PictureMetadata& metadata, std::string* error) {
    std::string why;
    const PictureFormat format = FormatOfExtension(path);
    if (format == formatPng && image.colourPlanes == 4) why = "PNG holds no CMYK";
    if (format == formatJpeg && JpegCanHold(image, &why)) JpegCanHoldMetadata(metadata, &why);
    if (why.empty()) return true;
    *error = "cannot write " + path + ": " + why +
             " (.tif holds every picture filterhost reads)";
    return false;
}

bool WritePictureTo(const std::string& path, const std::string& destination,
                    const HostImage& image, const PictureMetadata& metadata, int jpegQuality,
                    std::string* error) {
    switch (FormatOfExtension(destination)) {
    case formatTiff:
        return WriteTiff(path, image, metadata, error);
    case formatJpeg:
        return WriteJpeg(path, image, metadata, jpegQuality, error);
    case formatPng:
        return WritePngWithChunks(path, image, PngMetadataChunks(metadata), error);
    default:
        return CheckOutputFormat(destination, error);
    }
}
