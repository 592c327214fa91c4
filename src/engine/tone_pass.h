// The tone render pass: every sample of a rectangle is compared with the threshold
// field of gradient noise and becomes one of two levels (five with antialiasing).
// It takes plain inputs: the pixels, the field, a check-point hook and the pass's
// options. Progress, the host's abort and any message polling are the caller's,
// behind the hook.
#ifndef KESTRANE_TONE_PASS_H
#define KESTRANE_TONE_PASS_H

#include <stdint.h>

#include "engine/noise.h"
#include "engine/noise_row_kernel.h"
#include "engine/pass_members.h"
#include "engine/pixel_view.h"

// The threshold field over the rectangle: map entry (row m, column q) is the noise at
// ((q + xOffset) * step, (m + yOffset) * step), each product rounded to single
// precision. With antialiasing the map has two rows and two columns per pixel.
struct ToneField {
    double step;
    double xOffset;
    double yOffset;
    bool antialias;
};

// Called on the calling thread only, at the pass's check points, with the work done so
// far out of total; false stops the pass before anything is written.
typedef bool (*ToneCheckPointFn)(void* context, int32_t done, int32_t total);
struct ToneCheckPoint {
    ToneCheckPointFn goOn;  // null: never stop
    void* context;
};

struct ToneWorkspace;  // engine/tone_workspace.h

struct TonePassOptions {
    PassMemberSettings members;
    NoiseKernel kernelCeiling;  // the most capable kernel of the noise and the levels
    const NoiseTables* tables;  // null: the module's tables, built on first use
    // null: the pass takes its storage and helpers and frees them before it returns;
    // else it uses and keeps the workspace's (its caller releases them).
    ToneWorkspace* workspace;
};

// One member per processor the process may use as the work pays for it, the best
// kernel, the module's tables, no workspace.
TonePassOptions DefaultTonePassOptions(void);

enum TonePassResult {
    kTonePassFinished = 0,     // every pixel of the rectangle written
    kTonePassCancelled = 1,    // a check point said stop; the output is untouched
    kTonePassOutOfMemory = 2,  // the working storage or the threads could not be had
};

// The check points come at 0 and every 200 map rows of the noise (done counting the
// image rows those map rows make, so that it only grows), then every 200 rows of each
// thresholded plane, out of (planes + 1) x height. An empty rectangle is finished at
// once, with no check point.
TonePassResult RunTonePass(const PixelView& view, const ToneField& field,
                           const ToneCheckPoint& checkPoint, const TonePassOptions& options);

#endif
