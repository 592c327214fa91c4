// The threshold field the module makes of its parameters at full resolution, and the
// parameters as the check tools take them on their command lines.
#ifndef RENDER_CHECK_CHECK_FIELD_H
#define RENDER_CHECK_CHECK_FIELD_H

#include "engine/tone_pass.h"
#include "params/tone_params.h"

// The module clamps the parameters, then divides as here. A difference in these steps
// would show as a difference in the bytes, which is what the check tools look for.
ToneField FieldOfParams(const ToneParams& delivered);

// The defaults, or the five values coarseness scale xOffset yOffset antialias.
ToneParams ParamsOfArguments(int count, char** values);

#endif
