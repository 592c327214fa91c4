#include "document_modes.h"

#include "host_interface.h"

int DocumentModeOf(const HostImage& image, int presentation) {
    const bool deep = image.bytesPerSample == 2;
    if (presentation == presentAsMultichannel)
        return deep ? hostModeDeepMultichannel : plugInModeMultichannel;
    if (presentation == presentAsDuotone) return deep ? hostModeDuotone16 : plugInModeDuotone;
    if (image.colourPlanes == 4) return deep ? hostModeCMYK64 : plugInModeCMYKColor;
    if (image.colourPlanes == 3) return deep ? plugInModeRGB48 : plugInModeRGBColor;
    return deep ? plugInModeGray16 : plugInModeGrayScale;
}

const char* DocumentModeName(int mode) {
    switch (mode) {
    case plugInModeGrayScale:
        return "Grayscale";
    case plugInModeRGBColor:
        return "RGB";
    case plugInModeCMYKColor:
        return "CMYK";
    case plugInModeMultichannel:
        return "Multichannel";
    case plugInModeDuotone:
        return "Duotone";
    case plugInModeGray16:
        return "16-bit Grayscale";
    case plugInModeRGB48:
        return "48-bit RGB";
    case hostModeCMYK64:
        return "64-bit CMYK";
    case hostModeDeepMultichannel:
        return "16-bit Multichannel";
    case hostModeDuotone16:
        return "16-bit Duotone";
    default:
        return "unknown mode";
    }
}

bool CheckPresentation(const HostImage& image, int presentation, const std::string& path,
                       std::string* error) {
    if (presentation != presentAsDuotone || image.colourPlanes == 1) return true;
    *error = "--as-duotone takes a grey picture (a Duotone document has one ink plane); " +
             path + " has " + std::to_string(image.colourPlanes) + " colour channels";
    return false;
}
