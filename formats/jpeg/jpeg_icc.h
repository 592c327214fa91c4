// A colour profile in a JPEG: split over APP2 markers of "ICC_PROFILE\0", each with its
// sequence number and the count of markers (1 to 255), and put back together. A
// profile whose markers do not make one whole is left out with the reason, the picture
// kept.
#ifndef KESTRANE_FORMATS_JPEG_ICC_H
#define KESTRANE_FORMATS_JPEG_ICC_H

#include <stddef.h>
#include <stdint.h>
#include <string>
#include <vector>

// The signature and the two numbers before each marker's part of the profile.
const size_t kIccMarkerHead = 14;
// The most a marker's data can hold, less the head; and the most a JPEG can hold.
const size_t kIccBytesPerMarker = 65533 - kIccMarkerHead;
const size_t kMostIccMarkers = 255;
const size_t kMostJpegIccBytes = kIccBytesPerMarker * kMostIccMarkers;

// One APP2 marker's data as the file holds it.
struct App2Marker {
    const uint8_t* data;
    size_t size;
};

// The profile of the ICC markers among markers (others are ignored); true with an
// empty profile when there is none; false with why ("marker 2 of 3 is missing") when
// they do not make one.
bool JoinIccMarkers(const std::vector<App2Marker>& markers, std::vector<uint8_t>* profile,
                    std::string* why);

#endif
