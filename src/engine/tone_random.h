// The module's own pseudo-random generator for the noise tables. It reproduces the
// classic Windows C runtime rand() (range 0 to 32767) but keeps its state to itself,
// so whatever the host does with its own rand() the tables come out the same.
#ifndef KESTRANE_TONE_RANDOM_H
#define KESTRANE_TONE_RANDOM_H

#include <stdint.h>

struct ToneRandomState {
    uint32_t state;  // 1 at load, like an unseeded C runtime
    uint32_t draws;  // numbers handed out since load
};

extern ToneRandomState gToneRandom;

enum : int32_t { kToneRandomMax = 0x7FFF };

// Next number, 0 to kToneRandomMax.
int32_t ToneRandom(void);

#endif
