#include "ink_planes.h"

void InvertInkPlanes(HostImage* image) {
    const int planes = image->TotalPlanes();
    const size_t pixels = size_t(image->width) * size_t(image->height);
    if (image->bytesPerSample == 2) {
        uint16_t* samples = reinterpret_cast<uint16_t*>(image->pixels.data());
        for (size_t i = 0; i < pixels; ++i)
            for (int p = 0; p < image->colourPlanes; ++p)
                samples[i * planes + p] = uint16_t(32768 - samples[i * planes + p]);
        return;
    }
    uint8_t* samples = image->pixels.data();
    for (size_t i = 0; i < pixels; ++i)
        for (int p = 0; p < image->colourPlanes; ++p)
            samples[i * planes + p] = uint8_t(255 - samples[i * planes + p]);
}
