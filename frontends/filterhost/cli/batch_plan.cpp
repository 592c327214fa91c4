#include "batch_plan.h"

#include <stdio.h>

#include "picture_format.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

std::string FileName(const std::string& path) {
    size_t start = path.size();
    while (start > 0 && !IsSeparator(path[start - 1])) --start;
    return path.substr(start);
}

std::string Seconds(double seconds) {
    char text[32];
    snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

}  // namespace

// The extension a batch gives an output of this content, which a single run keeps by
// writing the format it read.
const char* ExtensionOfFormat(PictureFormat format) {
    switch (format) {
    case formatTiff:
        return ".tif";
    case formatJpeg:
        return ".jpg";
    default:
        return ".png";
    }
}

// The output keeps the input's format unless asked otherwise: a TIFF stays a TIFF
// with its CMYK and depth, a JPEG a JPEG, whatever the input's name says (a JPEG named
// photo.dat becomes photo.jpg). The extension is written in small letters; a name
// without a picture extension and of unknown content gets .png, the format its reader
// takes it for.
std::string BatchOutputName(const std::string& name, const std::string& extension,
                            PictureFormat content) {
    const PictureFormat named = FormatOfExtension(name);
    std::string kept = ExtensionOf(name);
    if (content != formatUnknown && content != named)
        kept = ExtensionOfFormat(content);
    else if (named == formatUnknown)
        kept = ".png";
    for (char& c : kept) c = LowerAscii(c);
    return WithExtension(name, extension.empty() ? kept : extension);
}

std::string BatchOutputPath(const std::string& folder, const std::string& input,
                            const std::string& extension, PictureFormat content) {
    const std::string name = BatchOutputName(FileName(input), extension, content);
    if (folder.empty() || IsSeparator(folder.back())) return folder + name;
    // Joined as the folder is written: out/dir/a.png, not out/dir\a.png.
    const char separator = folder.find('/') != std::string::npos ? '/' : '\\';
    return folder + separator + name;
}

int EarlierSameOutput(const std::vector<std::string>& outputs, size_t index) {
    for (size_t i = 0; i < index && i < outputs.size(); ++i)
        if (SameIgnoringCase(outputs[i], outputs[index])) return int(i);
    return -1;
}

std::string BatchImageLine(size_t index, size_t count, const BatchImageResult& result) {
    std::string line = "filterhost: [" + std::to_string(index + 1) + "/" +
                       std::to_string(count) + "] " + result.input + ": ";
    if (result.width > 0)
        line += std::to_string(result.width) + "x" + std::to_string(result.height) + ", ";
    line += Seconds(result.seconds) + ", ";
    line += (result.written ? "written " : "failed: ") + result.detail;
    return line;
}

std::string BatchSummaryLine(int written, size_t count) {
    return "filterhost: " + std::to_string(written) + " of " + std::to_string(count) +
           (count == 1 ? " image" : " images") + " written";
}

std::string BatchInterruptedLine(size_t done, size_t count, int written) {
    return "filterhost: interrupted after " + std::to_string(done) + " of " +
           std::to_string(count) + (count == 1 ? " image" : " images") + "; " +
           std::to_string(written) + " written";
}
