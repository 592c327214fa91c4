// Ink planes in files hold the ink (0 none); hosts hand them with full scale meaning no
// ink, as editors do. The colour planes of a CMYK picture are turned from one into the
// other (the same operation both ways); alpha stays.
#ifndef KESTRANE_FORMATS_INK_PLANES_H
#define KESTRANE_FORMATS_INK_PLANES_H

#include "png_image.h"

void InvertInkPlanes(HostImage* image);

#endif
