#include "metadata_table.h"

#include <ctype.h>

namespace {

// TIFF's ImageDescription, DocumentName, Software, Artist and Copyright hold the texts of
// the same meaning; PNG's other standard keywords have no tag whose form they fit
// (DateTime, for one, takes a fixed date format that Creation Time need not follow).
const TextField kTextFields[] = {{"Title", 269, false, jpegNowhere},
                                 {"Author", 315, false, jpegNowhere},
                                 {"Description", 270, false, jpegCommentWhenNone},
                                 {"Copyright", 33432, false, jpegNowhere},
                                 {"Creation Time", 0, false, jpegNowhere},
                                 {"Software", 305, false, jpegNowhere},
                                 {"Disclaimer", 0, false, jpegNowhere},
                                 {"Warning", 0, false, jpegNowhere},
                                 {"Source", 0, false, jpegNowhere},
                                 {"Comment", 270, true, jpegComment}};

const UnitCodes kUnits[] = {{resolutionNone, 1, 0, 0},
                            {resolutionInch, 2, 1, 1 / 0.0254},
                            {resolutionCentimetre, 3, 2, 100}};

bool SameLetters(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (tolower(static_cast<unsigned char>(a[i])) !=
            tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

}  // namespace

const TextField* TextFields(size_t* count) {
    *count = sizeof kTextFields / sizeof kTextFields[0];
    return kTextFields;
}

const TextField* FieldOfKeyword(const std::string& keyword) {
    for (const TextField& field : kTextFields)
        if (SameLetters(keyword, field.keyword)) return &field;
    return nullptr;
}

const TextField* FieldOfTiffTag(int tag) {
    if (tag == 0) return nullptr;
    for (const TextField& field : kTextFields)
        if (field.tiffTag == tag && !field.tiffWhenFree) return &field;
    return nullptr;
}

std::string StandardKeyword(const std::string& keyword) {
    const TextField* field = FieldOfKeyword(keyword);
    return field ? field->keyword : keyword;
}

const UnitCodes& CodesOfUnit(ResolutionUnit unit) {
    for (const UnitCodes& codes : kUnits)
        if (codes.unit == unit) return codes;
    return kUnits[1];
}

bool UnitOfTiffCode(uint16_t code, ResolutionUnit* unit) {
    for (const UnitCodes& codes : kUnits)
        if (codes.tiff == code) {
            *unit = codes.unit;
            return true;
        }
    return false;
}

bool UnitOfJfifCode(uint8_t code, ResolutionUnit* unit) {
    for (const UnitCodes& codes : kUnits)
        if (codes.jfif == code) {
            *unit = codes.unit;
            return true;
        }
    return false;
}
