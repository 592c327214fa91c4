// What a picture carries beside its samples and filterhost takes from input to
// output: the colour profile, the print resolution and the texts. Each format keeps
// what it can hold (PNG iCCP, pHYs and text chunks; TIFF's ICC tag, resolution and
// text tags; JPEG's APP2 profile, JFIF density and comments); metadata_table.h says
// where.
#ifndef KESTRANE_FORMATS_PICTURE_METADATA_H
#define KESTRANE_FORMATS_PICTURE_METADATA_H

#include <stdint.h>
#include <string>
#include <utility>
#include <vector>

enum ResolutionUnit { resolutionNone, resolutionInch, resolutionCentimetre };

// Pixels per unit; with resolutionNone only the ratio of x and y means anything.
struct PictureResolution {
    bool known = false;
    ResolutionUnit unit = resolutionInch;
    double x = 0;
    double y = 0;
};

// A text with its PNG keyword (Title, Author, Description, Copyright, Software,
// Comment or any other), the value in UTF-8.
struct PictureText {
    std::string keyword;
    std::string value;
};

struct PictureMetadata {
    std::vector<uint8_t> iccProfile;  // empty: none
    PictureResolution resolution;
    std::vector<PictureText> texts;
    // What the reader left out of a picture it took, or doubted, one line each naming
    // the file: for the front-end to show the user. Not written to any file.
    std::vector<std::string> warnings;
};

// The texts a picture may hold in all, whatever the file declares: beyond this a
// reader leaves the rest out (and says so).
const size_t kMaxTextBytes = size_t(64) << 20;

// Resolution in pixels per inch (1 when unknown or unitless: a ratio only).
double PixelsPerInch(const PictureResolution& resolution, bool horizontal);

// A resolution as a file stored it: unknown unless both values are finite and above 0.
PictureResolution StoredResolution(ResolutionUnit unit, double x, double y);

// PNG's pHYs: pixels per metre, or a ratio (unit 0). Values PNG does not allow (0,
// 2^31 and more) give an unknown resolution. A whole number of pixels per centimetre
// (11800: 118) is that; else pixels per metre that are the rounding of a whole number
// per inch (11811) are that number (300, not 299.9994); else inches with their fraction.
PictureResolution ResolutionFromPixelsPerMetre(uint32_t x, uint32_t y, bool metre);
// Within PNG's range (1 to 2^31 - 1).
void PixelsPerMetre(const PictureResolution& resolution, uint32_t* x, uint32_t* y, bool* metre);

// As TIFF's rationals hold it (a pair beyond their range scaled together), with the
// code of the unit; the reader fits what it reads the same way, so that what it read
// is written as it is.
void TiffResolution(const PictureResolution& resolution, float* x, float* y, uint16_t* unit);
void FitTiffResolution(PictureResolution* resolution);

// As JFIF holds it: whole numbers of 1 to 65535, in centimetres when inches do not fit.
void JfifDensity(const PictureResolution& resolution, uint8_t* unit, uint16_t* x, uint16_t* y);

// The texts a JPEG keeps as comments: the Comment texts, or the Description when there
// is none (a JPEG has no other place for a picture's words).
std::vector<std::string> JpegComments(const PictureMetadata& metadata);

// The texts a TIFF keeps: one per tag, a Comment serving as description when the
// picture has none.
std::vector<std::pair<int, std::string>> TiffTexts(const PictureMetadata& metadata);

#endif
