// libdeflate inflates a whole buffer at once, about 1.5 times as fast as zlib on
// photographs; the data of several IDAT chunks is joined for it first. Whatever it
// refuses goes to zlib, which either takes it after all (the two may differ on some
// odd but valid streams) or says why not, in the words every reader of ours uses.
#include "png_inflate.h"

#include <string.h>

#include "no_throw.h"

#if KESTRANE_HAVE_LIBDEFLATE
#include <libdeflate.h>

namespace {

// The image data as one buffer: the first chunk's in place when it is the only one.
const uint8_t* JoinedImageData(const uint8_t* data, const std::vector<PngDataPart>& imageData,
                               std::vector<uint8_t>* joined, size_t* size) {
    if (imageData.size() == 1) {
        *size = imageData[0].length;
        return data + imageData[0].offset;
    }
    size_t total = 0;
    for (const PngDataPart& part : imageData) total += part.length;
    if (!TryAssign(joined, total, uint8_t(0))) return nullptr;
    size_t at = 0;
    for (const PngDataPart& part : imageData) {
        memcpy(joined->data() + at, data + part.offset, part.length);
        at += part.length;
    }
    *size = total;
    return joined->data();
}

bool InflateWithLibdeflate(const uint8_t* data, const std::vector<PngDataPart>& imageData,
                           size_t expected, uint8_t* picture) {
    std::vector<uint8_t> joined;
    size_t size = 0;
    const uint8_t* stream = JoinedImageData(data, imageData, &joined, &size);
    libdeflate_decompressor* inflater = stream ? libdeflate_alloc_decompressor() : nullptr;
    if (!inflater) return false;
    size_t used = 0, produced = 0;
    const libdeflate_result result = libdeflate_zlib_decompress_ex(
        inflater, stream, size, picture, expected, &used, &produced);
    libdeflate_free_decompressor(inflater);
    return result == LIBDEFLATE_SUCCESS && produced == expected;
}

}  // namespace

bool InflatePngDataOnce(const uint8_t* data, const std::vector<PngDataPart>& imageData,
                        const PngHeader& header, uint8_t* picture, std::string* error) {
    if (InflateWithLibdeflate(data, imageData, size_t(FilteredImageBytes(header)), picture))
        return true;
    return InflatePngData(data, imageData, header, picture, error);
}

#else

bool InflatePngDataOnce(const uint8_t* data, const std::vector<PngDataPart>& imageData,
                        const PngHeader& header, uint8_t* picture, std::string* error) {
    return InflatePngData(data, imageData, header, picture, error);
}

#endif
