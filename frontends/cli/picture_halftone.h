// The filter on a picture as the plug-in runs it in a host of filterhost's kind, but
// with the engine called directly: the five parameters read from a replayed
// descriptor and written back as the plug-in records them, the planes of each
// document mode thresholded or carried as the plug-in does, the pattern anchored at
// the filter rectangle's corner, and the selection mask blended as the host blends it.
#ifndef KESTRANE_PICTURE_HALFTONE_H
#define KESTRANE_PICTURE_HALFTONE_H

#include <stdint.h>

#include <string>
#include <vector>

#include "descriptor_text.h"
#include "params/tone_params.h"
#include "png_image.h"

// The parameters a silent run of the plug-in gets from the descriptor: the defaults,
// then each entry in turn (an integer key takes the low 16 bits of its value, the
// antialias key a Boolean; an entry of another type leaves its field alone).
ToneParams ParamsOfDescriptor(const std::vector<DescriptorEntry>& descriptor);

// What the plug-in records after a run with params, in its order.
std::vector<DescriptorEntry> RecordedDescriptor(const ToneParams& params);

// The planes of the picture that become levels, counted from the first, when it is
// presented in the document mode (a Presentation of document_modes.h) the way
// filterhost presents it; the planes after them are carried.
int32_t ThresholdedPlanesOfPicture(const HostImage& picture, int presentation);

// The largest side the filter takes, as its property list announces.
int32_t LargestPictureSide();

// Why the filter does not take the picture (its size), empty when it does.
std::string PictureRefusal(const HostImage& picture, const std::string& path);

struct HalftoneRequest {
    ToneParams params;
    int presentation = 0;
    bool haveRect = false;
    int rect[4] = {0, 0, 0, 0};       // top, left, bottom, right
    const HostImage* mask = nullptr;  // null or width 0: no selection mask
    // Asked at the pass's check points; true stops the pass before it writes.
    bool (*stop)(void) = nullptr;
};

enum HalftoneResult { halftoneDone, halftoneStopped, halftoneOutOfMemory };

// Filters picture in place: inside the rectangle every thresholded plane becomes
// levels (blended with the input by the mask where there is one), the rest of the
// picture stays as it was.
HalftoneResult HalftonePicture(HostImage* picture, const HalftoneRequest& request);

#endif
