// Where each format keeps what a picture carries beside its samples, in one place: the
// texts by their PNG keyword with the TIFF tag and JPEG marker that hold them, and the
// resolution units with the code each format stores for them. The readers and writers
// of every format look both up here.
#ifndef KESTRANE_FORMATS_METADATA_TABLE_H
#define KESTRANE_FORMATS_METADATA_TABLE_H

#include <stdint.h>
#include <string>

#include "picture_metadata.h"

// Where a JPEG keeps a text: as a comment marker, or as one only when the picture has
// no text of the first kind (a JPEG has no other place for a picture's words).
enum JpegPlace { jpegNowhere, jpegComment, jpegCommentWhenNone };

// One text a picture may carry. tiffTag 0: no TIFF tag holds it; tiffWhenFree: the tag
// holds it only when no text of its own kind fills it (a Comment serves as a TIFF's
// description when the picture has none).
struct TextField {
    const char* keyword;  // as PNG spells it
    int tiffTag;
    bool tiffWhenFree;
    JpegPlace jpeg;
};

// The PNG keywords of the standard, each once.
const TextField* TextFields(size_t* count);

// The field of a keyword, without regard to case ("comment" is Comment); null for a
// keyword of the picture's own.
const TextField* FieldOfKeyword(const std::string& keyword);
// The field a TIFF tag is read into; null for a tag of no text.
const TextField* FieldOfTiffTag(int tag);

// keyword as the standard spells it, or as it is when it is none of the standard's.
std::string StandardKeyword(const std::string& keyword);

// A resolution unit and the code each format stores for it.
struct UnitCodes {
    ResolutionUnit unit;
    uint16_t tiff;    // ResolutionUnit: 1 none, 2 inch, 3 centimetre
    uint8_t jfif;     // density unit: 0 none, 1 inch, 2 centimetre
    double perMetre;  // units in a metre (PNG stores pixels per metre); 0: none
};

const UnitCodes& CodesOfUnit(ResolutionUnit unit);
// The unit of a stored code; false for a code the format does not define.
bool UnitOfTiffCode(uint16_t code, ResolutionUnit* unit);
bool UnitOfJfifCode(uint8_t code, ResolutionUnit* unit);

#endif
