// A batch as a pipeline: helper threads read and decode the next pictures ahead and
// encode and write the finished ones behind, while the calling thread runs the plug-in
// on one picture after another in the inputs' order, as a host calls a plug-in, and
// tells how each went in that order too. The pictures read ahead and not yet written
// hold no more memory together than the limit (batch_budget.h).
#ifndef FILTERHOST_BATCH_PIPELINE_H
#define FILTERHOST_BATCH_PIPELINE_H

#include <stddef.h>
#include <stdint.h>

#include <functional>

// What the calling thread decided for a picture.
struct FilterVerdict {
    bool write = false;        // a helper is to write it
    uint64_t keep = 0;         // the bytes it holds until its write has ended
    bool stopReading = false;  // no later picture is to be read (the user cancelled)
};

struct BatchStages {
    size_t count = 0;
    // On a helper, before picture i is read: the most it will hold (kUnknownCost when
    // that cannot be told).
    std::function<uint64_t(size_t)> costOf;
    // On a helper: reads and decodes picture i; returns the bytes it holds from now to
    // its filter (0 when the read failed and it holds nothing).
    std::function<uint64_t(size_t)> read;
    // On the calling thread, one picture after another: runs the plug-in on picture i,
    // or only says why not; wasRead is false for a picture that reading stopped before.
    std::function<FilterVerdict(size_t, bool wasRead)> filter;
    // On a helper: encodes and writes picture i.
    std::function<void(size_t)> write;
    // On the calling thread, one picture after another, once picture i is filtered and
    // written: tells how it went.
    std::function<void(size_t)> finish;
    // Each picture is told before the next is filtered, so that its line comes before the
    // next picture's progress bar; reading ahead goes on all the same.
    bool tellInTurn = false;
    // Asked on every thread: false once the user has interrupted. No picture is then
    // read or filtered any more; writes under way end as the write stage decides.
    std::function<bool()> goOn;
};

struct BatchPipelineFigures {
    unsigned helpers = 0;  // 0: every stage ran on the calling thread
    uint64_t limit = 0;
    uint64_t mostHeld = 0;  // the most the pictures held at once
    int mostPictures = 0;   // the most pictures that held memory at once
    size_t finished = 0;    // pictures given to finish
    // The calling thread's time in the filter stage, and waiting for pictures to be read.
    double filterMs = 0;
    double waitedMs = 0;
};

// Runs the batch with that many helpers (none: one picture after another on the
// calling thread alone); returns once every picture that was read or written is done.
BatchPipelineFigures RunBatchPipeline(const BatchStages& stages, uint64_t limit,
                                      unsigned helpers);

// The helpers for a batch of count pictures on that many processors: one per
// processor, but no more than two per picture.
unsigned BatchHelpers(size_t count, unsigned processors);

#endif
