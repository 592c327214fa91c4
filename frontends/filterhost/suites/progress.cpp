// Progress bar and abort polling: stop for --abort-after and for the user's interrupt.
#include "progress.h"

#include <stdio.h>

#include "interrupt.h"

static const int kBarWidth = 40;

void HOSTCALL HostProgress(int32_t done, int32_t total) {
    HostSession* session = gSession;
    ++session->progressCalls;
    session->lastProgressDone = done;
    session->lastProgressTotal = total;
    if (session->options->quiet) return;
    // The bar follows the filter itself; the renders of a dialog's preview, which run
    // inside Start, stay quiet.
    if (session->selectors.empty() || session->selectors.back() != filterSelectorContinue)
        return;
    const double fraction =
        total > 0 ? (done < 0 ? 0.0 : (done > total ? 1.0 : double(done) / double(total))) : 0.0;
    const int filled = int(fraction * kBarWidth + 0.5);
    char bar[kBarWidth + 1];
    for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '.';
    bar[kBarWidth] = '\0';
    fprintf(stderr, "\r[%s] %3d%%", bar, int(fraction * 100.0 + 0.5));
    fflush(stderr);
    session->progressColumns = kBarWidth + 7;
}

Boolean HOSTCALL HostTestAbort(void) {
    HostSession* session = gSession;
    ++session->abortCalls;
    if (Interrupted()) {
        session->stoppedForInterrupt = true;
        return 1;
    }
    const int after = session->options->abortAfter;
    return after > 0 && session->abortCalls >= after ? 1 : 0;
}

void EndProgressBar(HostSession* session) {
    if (session->progressColumns > 0) {
        fputc('\n', stderr);
        fflush(stderr);
    }
    session->progressColumns = 0;
}
