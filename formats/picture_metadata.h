// What a picture carries beside its samples and filterhost takes from input to
// output: the colour profile, the print resolution and the texts. Each format keeps
// what it can hold (PNG iCCP, pHYs and text chunks; TIFF's ICC tag, resolution and
// text tags; JPEG's APP2 profile, JFIF density and comments).
#ifndef KESTRANE_FORMATS_PICTURE_METADATA_H
#define KESTRANE_FORMATS_PICTURE_METADATA_H

#include <stdint.h>
#include <string>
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
};

// Resolution in pixels per inch (1 when unknown or unitless: a ratio only).
double PixelsPerInch(const PictureResolution& resolution, bool horizontal);

// PNG's pHYs: pixels per metre, or a ratio (unit 0).
PictureResolution ResolutionFromPixelsPerMetre(uint32_t x, uint32_t y, bool metre);
void PixelsPerMetre(const PictureResolution& resolution, uint32_t* x, uint32_t* y, bool* metre);

// The TIFF tag that holds a keyword's text (0 for keywords no tag holds), and back.
int TiffTagOfKeyword(const std::string& keyword);
const char* KeywordOfTiffTag(int tag);

// The texts a JPEG keeps as comments: the Comment texts, or the Description when there
// is none (a JPEG has no other place for a picture's words).
std::vector<std::string> JpegComments(const PictureMetadata& metadata);

// The texts a TIFF keeps: one per tag, a Comment serving as description when the
// picture has none.
std::vector<std::pair<int, std::string>> TiffTexts(const PictureMetadata& metadata);

#endif
