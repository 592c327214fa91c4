#include "working_format.h"

#include <string.h>

// The encodings taken as they are.
static const char* const kNativeEncodings[] = {
    "Y' u8", "Y'A u8", "R'G'B' u8", "R'G'B'A u8",
    "Y' u16", "Y'A u16", "R'G'B' u16", "R'G'B'A u16",
};

static int IsNativeEncoding(const char* encoding) {
    for (size_t i = 0; i < sizeof kNativeEncodings / sizeof kNativeEncodings[0]; ++i)
        if (strcmp(encoding, kNativeEncodings[i]) == 0) return 1;
    return 0;
}

// One component besides alpha is grey, whatever its light or premultiplication; a
// palette is colour, although its index is one component.
static int IsGrey(const Babl* format) {
    if (babl_format_is_palette(format)) return 0;
    const int alpha = babl_format_has_alpha(format) ? 1 : 0;
    return babl_format_get_n_components(format) - alpha <= 1;
}

const Babl* KestraneWorkingFormat(const Babl* source) {
    if (!source) return babl_format("R'G'B'A u16");
    const Babl* space = babl_format_get_space(source);
    const char* encoding = babl_format_get_encoding(source);
    if (encoding && IsNativeEncoding(encoding)) return babl_format_with_space(encoding, space);
    const int alpha = babl_format_has_alpha(source);
    const char* perceptual = IsGrey(source) ? (alpha ? "Y'A u16" : "Y' u16")
                                            : (alpha ? "R'G'B'A u16" : "R'G'B' u16");
    return babl_format_with_space(perceptual, space);
}

WorkingLayout KestraneWorkingLayout(const Babl* working) {
    WorkingLayout layout;
    layout.hasAlpha = babl_format_has_alpha(working) ? 1 : 0;
    layout.colourPlanes = babl_format_get_n_components(working) - layout.hasAlpha;
    layout.bytesPerSample = babl_format_get_bytes_per_pixel(working) /
                            babl_format_get_n_components(working);
    return layout;
}
