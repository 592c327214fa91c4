#include "picture_format.h"

#include <string.h>

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

bool StartsWith(const uint8_t* data, size_t size, const char* signature, size_t length) {
    return size >= length && memcmp(data, signature, length) == 0;
}

}  // namespace

std::string ExtensionOf(const std::string& path) {
    size_t start = path.size();
    while (start > 0 && !IsSeparator(path[start - 1])) --start;
    const size_t dot = path.rfind('.');
    // A leading dot names a file (".png"), not an extension.
    if (dot == std::string::npos || dot <= start) return std::string();
    return path.substr(dot);
}

std::string WithExtension(const std::string& path, const std::string& extension) {
    const std::string old = ExtensionOf(path);
    return path.substr(0, path.size() - old.size()) + extension;
}

PictureFormat FormatOfExtension(const std::string& path) {
    const std::string extension = Lower(ExtensionOf(path));
    if (extension == ".png") return formatPng;
    if (extension == ".tif" || extension == ".tiff") return formatTiff;
    if (extension == ".jpg" || extension == ".jpeg") return formatJpeg;
    return formatUnknown;
}

PictureFormat FormatOfSignature(const uint8_t* data, size_t size) {
    if (StartsWith(data, size, "\x89PNG\r\n\x1A\n", 8)) return formatPng;
    // Little- and big-endian TIFF, and BigTIFF (version 43) which libtiff reads too.
    if (StartsWith(data, size, "II*\0", 4) || StartsWith(data, size, "MM\0*", 4) ||
        StartsWith(data, size, "II+\0", 4) || StartsWith(data, size, "MM\0+", 4))
        return formatTiff;
    if (StartsWith(data, size, "\xFF\xD8\xFF", 3)) return formatJpeg;
    return formatUnknown;
}

const char* FormatName(PictureFormat format) {
    switch (format) {
    case formatPng:
        return "PNG";
    case formatTiff:
        return "TIFF";
    case formatJpeg:
        return "JPEG";
    default:
        return "unknown";
    }
}

bool CheckOutputFormat(const std::string& path, std::string* error) {
    if (FormatOfExtension(path) != formatUnknown) return true;
    const std::string extension = ExtensionOf(path);
    *error = "cannot write " + path + ": " +
             (extension.empty()
                  ? std::string("its name has no extension")
                  : "\"" + extension + "\" is not a picture format filterhost writes") +
             " (.png, .tif, .tiff, .jpg or .jpeg)";
    return false;
}
