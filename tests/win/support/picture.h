// Test pictures made from a formula of each sample's place, for the Windows tests and
// tools that hand pictures to a host.
#ifndef KESTRANE_TESTS_PICTURE_H
#define KESTRANE_TESTS_PICTURE_H

#include <stdint.h>

#include "host_picture.h"
#include "png_image.h"

// channels: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA; bytesPerSample 1 or 2.
HostImage PictureFromFormula(int width, int height, int channels, int bytesPerSample,
                             SampleFormula formula);

#endif
