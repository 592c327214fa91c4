#include "picture.h"

HostImage PictureFromFormula(int width, int height, int channels, int bytesPerSample,
                             SampleFormula formula) {
    HostImage image;
    image.width = width;
    image.height = height;
    image.colourPlanes = channels >= 3 ? 3 : 1;
    image.hasAlpha = channels == 2 || channels == 4;
    image.bytesPerSample = bytesPerSample;
    image.pixels.assign(size_t(image.RowBytes()) * size_t(height), 0);
    const uint32_t full = bytesPerSample == 2 ? 32768u : 255u;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            for (int p = 0; p < image.TotalPlanes(); ++p)
                SetSample(&image, r, c, p, formula(r, c, p, full));
    return image;
}
