#include "render/tone_field.h"

ToneField ToneFieldOf(const ToneParams& delivered, double f) {
    const ToneParams params = ClampedParams(delivered);
    ToneField field;
    field.antialias = params.antialias != 0;
    double k = 10.0 / f;
    k = k / params.scale;
    if (field.antialias) k = k * 0.5;
    field.step = k / (params.coarseness + 101);
    field.xOffset = params.xOffset * f;
    field.yOffset = params.yOffset * f;
    return field;
}

ToneField ToneFieldForPart(const ToneField& field, int32_t columnsIn, int32_t rowsIn) {
    // The map holds two columns and two rows per pixel with antialiasing.
    const double mapPerPixel = field.antialias ? 2.0 : 1.0;
    ToneField part = field;
    part.xOffset += mapPerPixel * columnsIn;
    part.yOffset += mapPerPixel * rowsIn;
    return part;
}
