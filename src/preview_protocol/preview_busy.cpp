/*
 * Starts at 0, so a poll outside a render leaves the queue alone.
 */
#include "preview_protocol/preview_busy.h"

int gPreviewBusy = 0;
