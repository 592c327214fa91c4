#include "tone_format.h"

const char* ToneEncodingName(bool grey, bool alpha, bool eightBit) {
    if (grey) {
        if (alpha) return eightBit ? "Y'A u8" : "Y'A u16";
        return eightBit ? "Y' u8" : "Y' u16";
    }
    if (alpha) return eightBit ? "R'G'B'A u8" : "R'G'B'A u16";
    return eightBit ? "R'G'B' u8" : "R'G'B' u16";
}

ToneFormat ToneFormatOf(gint32 drawableId) {
    const bool grey = gimp_drawable_is_gray(drawableId);
    const bool alpha = gimp_drawable_has_alpha(drawableId);
    const GimpPrecision precision = gimp_image_get_precision(gimp_item_get_image(drawableId));
    // Only perceptual 8-bit integers are filtered in 8 bits; linear 8-bit samples would
    // lose their dark tones in them.
    const bool eightBit = precision == GIMP_PRECISION_U8_GAMMA;
    ToneFormat format;
    // The drawable's own colour space, so that GEGL converts only the encoding.
    format.format = babl_format_with_space(ToneEncodingName(grey, alpha, eightBit),
                                           gimp_drawable_get_format(drawableId));
    format.colourPlanes = grey ? 1 : 3;
    format.planes = format.colourPlanes + (alpha ? 1 : 0);
    format.bytesPerSample = eightBit ? 1 : 2;
    return format;
}
