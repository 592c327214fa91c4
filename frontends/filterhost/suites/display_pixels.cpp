// displayPixels. Samples of plane k are planeBytes further on than those of plane 0,
// so both interleaved (colBytes = planes) and planar maps are drawn. Print modes are
// shown by a simple conversion, no colour management: CMYK as each colour times its
// opposite ink and black (full scale in the map meaning no ink), Multichannel and
// Duotone by their first ink plane as grey.
#include "display_pixels.h"

#include "host_session.h"
#include "no_throw.h"
#include "pixel_device.h"

// The planes a map of this mode has, 0 for a mode it cannot show.
static int DisplayedPlanes(int32_t mode) {
    switch (mode) {
    case plugInModeRGBColor:
        return 3;
    case plugInModeCMYKColor:
        return 4;
    case plugInModeGrayScale:
    case plugInModeMultichannel:
    case plugInModeDuotone:
        return 1;
    default:
        return 0;
    }
}

void ScreenColour(const uint8_t* pixel, int32_t planeBytes, int planes, uint32_t rgb[3]) {
    if (planes == 4) {
        const uint32_t black = pixel[3 * planeBytes];
        for (int k = 0; k < 3; ++k) rgb[k] = (pixel[k * planeBytes] * black + 127u) / 255u;
        return;
    }
    for (int k = 0; k < 3; ++k) rgb[k] = pixel[planes == 3 ? k * planeBytes : 0];
}

static uint32_t Checker(int row, int column) {
    return ((row / 8 + column / 8) & 1) ? 0xCC : 0xFF;
}

bool ComposePixelMap(const PSPixelMap* source, const VRect& srcRect,
                     std::vector<uint32_t>* pixels, int* width, int* height) {
    if (!source || (source->version != 1 && source->version != 2) || !source->baseAddr)
        return false;
    const int planes = DisplayedPlanes(source->imageMode);
    *width = srcRect.right - srcRect.left;
    *height = srcRect.bottom - srcRect.top;
    if (planes == 0 || *width <= 0 || *height <= 0) return false;
    const PSPixelMask* mask = source->masks;
    // Its 32-bit rectangle can ask for more pixels than a 32-bit size counts.
    const uint64_t count = uint64_t(*width) * uint64_t(*height);
    if (count > SIZE_MAX / 8 || !TryAssign(pixels, size_t(count), uint32_t(0))) return false;
    const uint8_t* base = static_cast<const uint8_t*>(source->baseAddr);
    for (int r = 0; r < *height; ++r) {
        const int row = srcRect.top + r - source->bounds.top;
        for (int c = 0; c < *width; ++c) {
            const int column = srcRect.left + c - source->bounds.left;
            const uint8_t* pixel = base + ptrdiff_t(row) * source->rowBytes +
                                   ptrdiff_t(column) * source->colBytes;
            uint32_t rgb[3];
            ScreenColour(pixel, source->planeBytes, planes, rgb);
            if (mask && mask->maskData) {
                const uint8_t* m = static_cast<const uint8_t*>(mask->maskData) +
                                   ptrdiff_t(row) * mask->rowBytes +
                                   ptrdiff_t(column) * mask->colBytes;
                const uint32_t back = Checker(r + source->maskPhaseRow,
                                              c + source->maskPhaseCol);
                for (int k = 0; k < 3; ++k)
                    rgb[k] = (rgb[k] * *m + back * (255u - *m) + 127u) / 255u;
            }
            (*pixels)[size_t(r) * *width + c] = (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
        }
    }
    return true;
}

OSErr HOSTCALL HostDisplayPixels(const PSPixelMap* source, const VRect* srcRect, int32_t dstRow,
                                 int32_t dstCol, void* platformContext) {
    if (gSession) ++gSession->displayPixelsCalls;
    NotePreviewDrawn();
    if (!srcRect || !platformContext) return filterBadParameters;
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!ComposePixelMap(source, *srcRect, &pixels, &width, &height)) return filterBadParameters;
    return DrawOnDevice(platformContext, dstRow, dstCol, pixels, width, height)
               ? noErr
               : filterBadParameters;
}
