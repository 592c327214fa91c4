#include "engine/tone_random.h"

ToneRandomState gToneRandom = {1u, 0u};

int32_t ToneRandom(void) {
    // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus.
    gToneRandom.state = gToneRandom.state * 214013u + 2531011u;
    gToneRandom.draws++;
    return static_cast<int32_t>((gToneRandom.state >> 16) & 0x7FFFu);
}
