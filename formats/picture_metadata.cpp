#include "picture_metadata.h"

#include <math.h>

namespace {

const double kMetresPerInch = 0.0254;
const double kCentimetresPerInch = 2.54;

// The TIFF tags of text (ImageDescription, DocumentName, Software, Artist, Copyright)
// and the PNG keywords that mean the same.
const struct {
    int tag;
    const char* keyword;
} kTextTags[] = {{270, "Description"},
                 {269, "Title"},
                 {305, "Software"},
                 {315, "Author"},
                 {33432, "Copyright"}};

}  // namespace

double PixelsPerInch(const PictureResolution& resolution, bool horizontal) {
    const double v = horizontal ? resolution.x : resolution.y;
    if (!resolution.known || resolution.unit == resolutionNone || v <= 0) return 1;
    return resolution.unit == resolutionCentimetre ? v * kCentimetresPerInch : v;
}

PictureResolution ResolutionFromPixelsPerMetre(uint32_t x, uint32_t y, bool metre) {
    PictureResolution resolution;
    resolution.known = x > 0 && y > 0;
    resolution.unit = metre ? resolutionInch : resolutionNone;
    resolution.x = metre ? x * kMetresPerInch : x;
    resolution.y = metre ? y * kMetresPerInch : y;
    return resolution;
}

void PixelsPerMetre(const PictureResolution& resolution, uint32_t* x, uint32_t* y, bool* metre) {
    *metre = resolution.unit != resolutionNone;
    double perUnit = 1;
    if (resolution.unit == resolutionInch) perUnit = 1 / kMetresPerInch;
    if (resolution.unit == resolutionCentimetre) perUnit = 100;
    *x = uint32_t(lround(resolution.x * perUnit));
    *y = uint32_t(lround(resolution.y * perUnit));
}

int TiffTagOfKeyword(const std::string& keyword) {
    for (const auto& t : kTextTags)
        if (keyword == t.keyword) return t.tag;
    return 0;
}

const char* KeywordOfTiffTag(int tag) {
    for (const auto& t : kTextTags)
        if (tag == t.tag) return t.keyword;
    return nullptr;
}

std::vector<std::string> JpegComments(const PictureMetadata& metadata) {
    std::vector<std::string> comments;
    for (const PictureText& text : metadata.texts)
        if (text.keyword == "Comment") comments.push_back(text.value);
    if (!comments.empty()) return comments;
    for (const PictureText& text : metadata.texts)
        if (text.keyword == "Description") return {text.value};
    return comments;
}

std::vector<std::pair<int, std::string>> TiffTexts(const PictureMetadata& metadata) {
    std::vector<std::pair<int, std::string>> texts;
    const std::string* comment = nullptr;
    for (const PictureText& text : metadata.texts) {
        const int tag = TiffTagOfKeyword(text.keyword);
        bool taken = tag == 0;
        for (const auto& t : texts) taken = taken || t.first == tag;
        if (!taken) texts.emplace_back(tag, text.value);
        if (text.keyword == "Comment" && !comment) comment = &text.value;
    }
    bool described = false;
    for (const auto& t : texts) described = described || t.first == 270;
    if (!described && comment) texts.emplace_back(270, *comment);
    return texts;
}
