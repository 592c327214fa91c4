#include "tone_values.h"

#include <libgimp/gimp.h>

ToneParams LastToneValues(void) {
    ToneParams values;
    SetDefaultParams(&values);
    ToneParams stored;
    if (gimp_get_data_size(KESTRANE_PROCEDURE) == sizeof stored &&
        gimp_get_data(KESTRANE_PROCEDURE, &stored) && ToneValuesValid(stored))
        values = stored;
    return values;
}

void RememberToneValues(const ToneParams& values) {
    gimp_set_data(KESTRANE_PROCEDURE, &values, sizeof values);
}

bool ToneValuesValid(const ToneParams& values) {
    return values.coarseness >= kCoarsenessMin && values.coarseness <= kCoarsenessMax &&
           values.scale >= kScaleMin && values.scale <= kScaleMax &&
           values.xOffset >= kOffsetMin && values.xOffset <= kOffsetMax &&
           values.yOffset >= kOffsetMin && values.yOffset <= kOffsetMax &&
           (values.antialias == 0 || values.antialias == 1);
}
