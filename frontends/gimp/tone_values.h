// The five values of a run as the procedure takes them, and as GIMP keeps them between
// runs (the procedure's data, by its name).
#ifndef KESTRANE_GIMP_TONE_VALUES_H
#define KESTRANE_GIMP_TONE_VALUES_H

#include "params/tone_params.h"

#define KESTRANE_PROCEDURE "plug-in-kestrane"

// The defaults, or the values of the last run in this GIMP session.
ToneParams LastToneValues(void);
void RememberToneValues(const ToneParams& values);

// True when every value lies in its range (antialias 0 or 1).
bool ToneValuesValid(const ToneParams& values);

#endif
