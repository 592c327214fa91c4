// The handlers of the host's selectors and the parameter set-up they share.
#ifndef KESTRANE_LIFECYCLE_H
#define KESTRANE_LIFECYCLE_H

#include "host/filter_globals.h"

void SetUpParameters(FilterGlobals* globals);
void DoParameters(FilterGlobals* globals);
void DoPrepare(FilterGlobals* globals);
void DoStart(FilterGlobals* globals);
void DoContinue(FilterGlobals* globals);
void DoFinish(FilterGlobals* globals);

#endif
