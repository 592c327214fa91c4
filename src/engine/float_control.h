// The SSE rounding and denormal modes of a thread. The host's thread may run with its
// own; every helper computes under the same ones, so that no result depends on which
// thread computed it.
#ifndef KESTRANE_FLOAT_CONTROL_H
#define KESTRANE_FLOAT_CONTROL_H

#include <stdint.h>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

inline uint32_t FloatControlOfThisThread(void) {
#if defined(__SSE__)
    return _mm_getcsr();
#else
    return 0;
#endif
}

inline void AdoptFloatControl(uint32_t control) {
#if defined(__SSE__)
    if (_mm_getcsr() != control) _mm_setcsr(control);
#else
    (void)control;
#endif
}

#endif
