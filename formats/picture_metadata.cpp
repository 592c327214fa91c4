#include "picture_metadata.h"

#include <math.h>

#include <algorithm>

#include "metadata_table.h"

namespace {

const double kPngMaxPerMetre = 2147483647.0;
// TIFF's rationals: a 32-bit numerator over a 32-bit denominator.
const double kTiffMax = 4294967040.0;  // the largest float below 2^32
const double kTiffMin = 1e-9;          // above 1 / (2^32 - 1), which libtiff writes as 0
const double kJfifMax = 65535.0;

// Both values into [low, high]: a pair above high is scaled down together, so that
// a ratio survives; a value still below low is raised to it.
void FitPair(double* x, double* y, double low, double high) {
    const double larger = std::max(*x, *y);
    if (larger > high) {
        *x *= high / larger;
        *y *= high / larger;
    }
    *x = std::min(high, std::max(low, *x));
    *y = std::min(high, std::max(low, *y));
}

// The whole number of units per metre whose pixels per metre round to perMetre; 0
// when there is none.
double WholeUnitsOf(uint32_t perMetre, double unitsPerMetre) {
    const double units = floor(perMetre / unitsPerMetre + 0.5);
    return units >= 1 && lround(units * unitsPerMetre) == long(perMetre) ? units : 0;
}

}  // namespace

double PixelsPerInch(const PictureResolution& resolution, bool horizontal) {
    const double v = horizontal ? resolution.x : resolution.y;
    if (!resolution.known || resolution.unit == resolutionNone || v <= 0) return 1;
    return v * CodesOfUnit(resolution.unit).perMetre / CodesOfUnit(resolutionInch).perMetre;
}

PictureResolution StoredResolution(ResolutionUnit unit, double x, double y) {
    PictureResolution resolution;
    if (!std::isfinite(x) || !std::isfinite(y) || x <= 0 || y <= 0) return resolution;
    resolution.known = true;
    resolution.unit = unit;
    resolution.x = x;
    resolution.y = y;
    return resolution;
}

PictureResolution ResolutionFromPixelsPerMetre(uint32_t x, uint32_t y, bool metre) {
    if (x == 0 || y == 0 || x > kPngMaxPerMetre || y > kPngMaxPerMetre)
        return PictureResolution();
    if (!metre) return StoredResolution(resolutionNone, x, y);
    for (ResolutionUnit unit : {resolutionCentimetre, resolutionInch}) {
        const double perMetre = CodesOfUnit(unit).perMetre;
        const double wholeX = WholeUnitsOf(x, perMetre), wholeY = WholeUnitsOf(y, perMetre);
        if (wholeX > 0 && wholeY > 0) return StoredResolution(unit, wholeX, wholeY);
    }
    const double perMetre = CodesOfUnit(resolutionInch).perMetre;
    return StoredResolution(resolutionInch, x / perMetre, y / perMetre);
}

void PixelsPerMetre(const PictureResolution& resolution, uint32_t* x, uint32_t* y, bool* metre) {
    *metre = resolution.unit != resolutionNone;
    const double perUnit = *metre ? CodesOfUnit(resolution.unit).perMetre : 1;
    double px = resolution.x * perUnit, py = resolution.y * perUnit;
    if (!std::isfinite(px) || !std::isfinite(py) || px <= 0 || py <= 0) px = py = 1;
    FitPair(&px, &py, 1, kPngMaxPerMetre);
    *x = uint32_t(lround(px));
    *y = uint32_t(lround(py));
}

void FitTiffResolution(PictureResolution* resolution) {
    if (!std::isfinite(resolution->x) || !std::isfinite(resolution->y) || resolution->x <= 0 ||
        resolution->y <= 0)
        resolution->x = resolution->y = 1;
    FitPair(&resolution->x, &resolution->y, kTiffMin, kTiffMax);
    resolution->x = float(resolution->x);
    resolution->y = float(resolution->y);
}

void TiffResolution(const PictureResolution& resolution, float* x, float* y, uint16_t* unit) {
    PictureResolution fitted = resolution;
    FitTiffResolution(&fitted);
    *x = float(fitted.x);
    *y = float(fitted.y);
    *unit = CodesOfUnit(resolution.unit).tiff;
}

void JfifDensity(const PictureResolution& resolution, uint8_t* unit, uint16_t* x, uint16_t* y) {
    ResolutionUnit to = resolution.unit;
    double fx = resolution.x, fy = resolution.y;
    if (!std::isfinite(fx) || !std::isfinite(fy) || fx <= 0 || fy <= 0) fx = fy = 1;
    if (to == resolutionInch && std::max(fx, fy) > kJfifMax + 0.5) {
        const double ratio = CodesOfUnit(resolutionCentimetre).perMetre /
                             CodesOfUnit(resolutionInch).perMetre;
        fx /= ratio;
        fy /= ratio;
        to = resolutionCentimetre;
    }
    FitPair(&fx, &fy, 1, kJfifMax);
    *unit = CodesOfUnit(to).jfif;
    *x = uint16_t(lround(fx));
    *y = uint16_t(lround(fy));
}

std::vector<std::string> JpegComments(const PictureMetadata& metadata) {
    std::vector<std::string> comments, others;
    for (const PictureText& text : metadata.texts) {
        const TextField* field = FieldOfKeyword(text.keyword);
        if (field && field->jpeg == jpegComment) comments.push_back(text.value);
        if (field && field->jpeg == jpegCommentWhenNone) others.push_back(text.value);
    }
    if (comments.empty() && !others.empty()) comments.push_back(others[0]);
    return comments;
}

std::vector<std::pair<int, std::string>> TiffTexts(const PictureMetadata& metadata) {
    std::vector<std::pair<int, std::string>> texts;
    // First the texts of each tag's own kind, then those that take a tag left free.
    for (bool whenFree : {false, true})
        for (const PictureText& text : metadata.texts) {
            const TextField* field = FieldOfKeyword(text.keyword);
            if (!field || field->tiffTag == 0 || field->tiffWhenFree != whenFree) continue;
            bool taken = false;
            for (const auto& t : texts) taken = taken || t.first == field->tiffTag;
            if (!taken) texts.emplace_back(field->tiffTag, text.value);
        }
    return texts;
}
