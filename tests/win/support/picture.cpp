/*
 * Splits a channel count into colour and alpha: 4 becomes 3 plus alpha, 2 becomes 1 plus alpha.
 */
#include "picture.h"

HostImage PictureFromFormula(int width, int height, int channels, int bytesPerSample,
                             SampleFormula formula) {
    const bool alpha = channels == 2 || channels == 4;
    return HostPictureOf(width, height, channels >= 3 ? 3 : 1, alpha, bytesPerSample, formula);
}
