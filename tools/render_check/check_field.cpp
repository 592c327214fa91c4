/*
 * Turns command-line numbers into tone parameters, and tone parameters into the step and offsets
 * of a threshold field.
 */
#include "check_field.h"

#include <stdlib.h>

ToneField FieldOfParams(const ToneParams& delivered) {
    const ToneParams params = ClampedParams(delivered);
    ToneField field;
    field.antialias = params.antialias != 0;
    double k = 10.0 / params.scale;
    if (field.antialias) k = k * 0.5;
    // With scale 10, coarseness 99 and antialias on after clamping, k is 1.0, then 0.5, and the
    // step 0.5 / 200 = 0.0025.
    field.step = k / (params.coarseness + 101);
    field.xOffset = params.xOffset;
    field.yOffset = params.yOffset;
    return field;
}

ToneParams ParamsOfArguments(int count, char** values) {
    ToneParams params;
    SetDefaultParams(&params);
    if (count != 5) return params;
    params.coarseness = int16_t(atoi(values[0]));
    params.scale = int16_t(atoi(values[1]));
    params.xOffset = int16_t(atoi(values[2]));
    params.yOffset = int16_t(atoi(values[3]));
    params.antialias = int16_t(atoi(values[4]));
    return params;
}
