// Reading a filter plug-in's property list from its "PiPL" resource, as hosts do
// before the first call.
#ifndef FILTERHOST_PIPL_READER_H
#define FILTERHOST_PIPL_READER_H

#include <stdint.h>
#include <string>
#include <vector>

// The property that names the entry point for a host of this width: 32-bit hosts
// read 'wx86', 64-bit hosts '8664'.
#ifdef _WIN64
const uint32_t kEntryPointKey = 0x38363634;  // '8664'
#else
const uint32_t kEntryPointKey = 0x77783836;  // 'wx86'
#endif

struct PiplInfo {
    bool haveKind = false;
    uint32_t kind = 0;
    std::string name;
    std::string category;
    std::string entryPoint;  // from the property kEntryPointKey
    bool haveModes = false;
    uint8_t modeFlags[4] = {0, 0, 0, 0};
    std::string enableExpression;  // 'enbl', empty when absent
    bool haveTerminology = false;
    std::string terminologyClass;  // the four bytes as stored
    std::string terminologyEvent;
    int terminologyId = 0;
    std::string terminologyName;
    // 'ms32': the largest picture the filter takes; without it a host of big documents
    // offers the filter only up to 30,000 pixels a side.
    bool haveMaxSize = false;
    int32_t maxHeight = 0;
    int32_t maxWidth = 0;
    // 'flly': the filter may be applied to smart objects (the first byte's high bit).
    bool haveLayerSupport = false;
    bool smartFilters = false;
    int propertyCount = 0;
    std::vector<std::string> keys;  // every property key in order, for --info
};

// Parses the bytes of one PiPL resource. Returns false with a message on a bad layout.
bool ParsePipl(const uint8_t* data, size_t size, PiplInfo* info, std::string* error);

// Whether the plug-in announces the image mode (host imaging mode numbers 1, 3, 10, 11).
// 8-bit modes: the 'mode' flag bit, or the mode's name in 'enbl'. 16-bit modes: their
// name in 'enbl' ("Gray16Mode", "RGB48Mode"), or the flag bit of the 8-bit mode of
// the same colour model.
bool PiplSupportsMode(const PiplInfo& info, int imageMode);

std::string ModeListText(const PiplInfo& info);

// The largest picture an old host (16-bit coordinates) and a plug-in without 'ms32'
// take: the rectangles' 16-bit coordinates with room to spare.
constexpr int kOldHostMaxSide = 30000;

// Whether the plug-in takes a picture of this size in a host of big documents.
bool PiplTakesSize(const PiplInfo& info, int width, int height);

// What --info shows of 'ms32' and 'flly'.
std::string MaxSizeText(const PiplInfo& info);
std::string LayerSupportText(const PiplInfo& info);

#endif
