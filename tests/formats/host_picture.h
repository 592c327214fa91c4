// Host pictures made from a formula of each sample's place, for the tests of the host's
// readers, writers and suites, natively and in the Windows tests.
#ifndef KESTRANE_TESTS_HOST_PICTURE_H
#define KESTRANE_TESTS_HOST_PICTURE_H

#include <stdint.h>

#include "png_image.h"

// The value of one sample from its place; full is the top of the host's range (255 for
// 8-bit pictures, 32768 for 16-bit ones).
typedef uint32_t (*SampleFormula)(int row, int column, int plane, uint32_t full);

// colourPlanes 1 (grey), 3 (RGB) or 4 (CMYK), with or without alpha behind them;
// bytesPerSample 1 or 2.
inline HostImage HostPictureOf(int width, int height, int colourPlanes, bool alpha,
                               int bytesPerSample, SampleFormula formula) {
    HostImage image;
    image.width = width;
    image.height = height;
    image.colourPlanes = colourPlanes;
    image.hasAlpha = alpha;
    image.bytesPerSample = bytesPerSample;
    image.pixels.assign(size_t(image.RowBytes()) * size_t(height), 0);
    const uint32_t full = bytesPerSample == 2 ? 32768u : 255u;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            for (int p = 0; p < image.TotalPlanes(); ++p)
                SetSample(&image, r, c, p, formula(r, c, p, full));
    return image;
}

#endif
