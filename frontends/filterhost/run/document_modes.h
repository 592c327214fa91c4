// The document a picture becomes for the plug-in: its image mode, from the picture's
// planes and depth and from how the user asked to present it (a picture's channels as
// a Multichannel document, a grey picture as a Duotone one, for tests of print modes).
#ifndef FILTERHOST_DOCUMENT_MODES_H
#define FILTERHOST_DOCUMENT_MODES_H

#include <string>

#include "png_image.h"

// The 16-bit print modes, beside those the host interface header names.
constexpr int hostModeCMYK64 = 13;
constexpr int hostModeDeepMultichannel = 14;
constexpr int hostModeDuotone16 = 15;

enum Presentation { presentAsPicture, presentAsMultichannel, presentAsDuotone };

// Grayscale, RGB, CMYK (four colour planes), or what the presentation makes of them,
// in the 16-bit form for 2-byte samples.
int DocumentModeOf(const HostImage& image, int presentation);

// "Grayscale", "CMYK", "16-bit Multichannel", ...
const char* DocumentModeName(int mode);

// A Duotone document has one ink plane: only a grey picture can be presented as one.
bool CheckPresentation(const HostImage& image, int presentation, const std::string& path,
                       std::string* error);

#endif
