#include "jpeg_icc.h"

#include <string.h>

namespace {

const char kIccSignature[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};

bool IsIccMarker(const App2Marker& marker) {
    return marker.size >= kIccMarkerHead && !memcmp(marker.data, kIccSignature, 12);
}

}  // namespace

bool JoinIccMarkers(const std::vector<App2Marker>& markers, std::vector<uint8_t>* profile,
                    std::string* why) {
    profile->clear();
    // Each sequence number's marker, once; all of one count.
    std::vector<const App2Marker*> bySequence;
    int count = 0;
    for (const App2Marker& marker : markers) {
        if (!IsIccMarker(marker)) continue;
        const int sequence = marker.data[12], declared = marker.data[13];
        if (declared == 0 || sequence == 0 || sequence > declared) {
            *why = "a marker numbered " + std::to_string(sequence) + " of " +
                   std::to_string(declared);
            return false;
        }
        if (count == 0) {
            count = declared;
            bySequence.assign(size_t(count) + 1, nullptr);
        }
        if (declared != count) {
            *why = "markers counted both " + std::to_string(count) + " and " +
                   std::to_string(declared);
            return false;
        }
        if (bySequence[size_t(sequence)]) {
            *why = "marker " + std::to_string(sequence) + " twice";
            return false;
        }
        bySequence[size_t(sequence)] = &marker;
    }
    for (int sequence = 1; sequence <= count; ++sequence)
        if (!bySequence[size_t(sequence)]) {
            *why = "marker " + std::to_string(sequence) + " of " + std::to_string(count) +
                   " missing";
            return false;
        }
    for (int sequence = 1; sequence <= count; ++sequence) {
        const App2Marker& marker = *bySequence[size_t(sequence)];
        profile->insert(profile->end(), marker.data + kIccMarkerHead, marker.data + marker.size);
    }
    return true;
}
