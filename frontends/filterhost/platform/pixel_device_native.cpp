// No device contexts here: a plug-in driven natively can only be told its drawing failed.
#include "pixel_device.h"

bool DrawOnDevice(void*, int32_t, int32_t, const std::vector<uint32_t>&, int, int) {
    return false;
}

#include <atomic>

namespace {
std::atomic<long> gPreviewsDrawn{0};
}

void NotePreviewDrawn() { ++gPreviewsDrawn; }

long PreviewsDrawn() { return gPreviewsDrawn.load(); }
