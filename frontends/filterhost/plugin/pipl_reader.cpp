// Property list parsing. On Windows the list is little-endian: int16 1, int32 version
// 0, int32 count, then per property vendor, key, int32 id, int32 length and the data
// padded to a multiple of four. Codes read as little-endian 32-bit values come out with
// their first character in the most significant byte.
#include "pipl_reader.h"

#include <ctype.h>
#include <string.h>

#include "descriptor_text.h"
#include "document_modes.h"
#include "host_interface.h"

static uint32_t ReadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
           (uint32_t(p[3]) << 24);
}

static std::string PascalString(const uint8_t* data, uint32_t length) {
    if (length == 0) return std::string();
    const uint32_t n = data[0] < length ? data[0] : length - 1;
    return std::string(reinterpret_cast<const char*>(data + 1), n);
}

static std::string CString(const uint8_t* data, uint32_t length) {
    uint32_t n = 0;
    while (n < length && data[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(data), n);
}

static void ReadTerminology(const uint8_t* data, uint32_t length, PiplInfo* info) {
    if (length < 14) return;
    info->haveTerminology = true;
    info->terminologyClass.assign(reinterpret_cast<const char*>(data + 4), 4);
    info->terminologyEvent.assign(reinterpret_cast<const char*>(data + 8), 4);
    info->terminologyId = int16_t(uint16_t(data[12] | (data[13] << 8)));
    info->terminologyName = CString(data + 14, length - 14);
}

static void ReadProperty(uint32_t key, const uint8_t* data, uint32_t length, PiplInfo* info) {
    if (key == MakeFourCC('k', 'i', 'n', 'd') && length >= 4) {
        info->haveKind = true;
        info->kind = ReadLE32(data);
    } else if (key == MakeFourCC('n', 'a', 'm', 'e')) {
        info->name = PascalString(data, length);
    } else if (key == MakeFourCC('c', 'a', 't', 'g')) {
        info->category = PascalString(data, length);
    } else if (key == kEntryPointKey) {
        info->entryPoint = CString(data, length);
    } else if (key == MakeFourCC('m', 'o', 'd', 'e')) {
        info->haveModes = true;
        for (uint32_t i = 0; i < 4 && i < length; ++i) info->modeFlags[i] = data[i];
    } else if (key == MakeFourCC('e', 'n', 'b', 'l')) {
        info->enableExpression = CString(data, length);
    } else if (key == MakeFourCC('h', 's', 't', 'm')) {
        ReadTerminology(data, length, info);
    } else if (key == MakeFourCC('m', 's', '3', '2') && length >= 8) {
        info->haveMaxSize = true;
        info->maxHeight = int32_t(ReadLE32(data));
        info->maxWidth = int32_t(ReadLE32(data + 4));
    } else if (key == MakeFourCC('f', 'l', 'l', 'y') && length >= 1) {
        info->haveLayerSupport = true;
        info->smartFilters = (data[0] & 0x80) != 0;
    }
}

bool ParsePipl(const uint8_t* data, size_t size, PiplInfo* info, std::string* error) {
    if (size < 10 || data[0] != 1 || data[1] != 0) {
        *error = "the property list does not start with the Windows signature 1";
        return false;
    }
    const uint32_t count = ReadLE32(data + 6);
    size_t offset = 10;
    for (uint32_t i = 0; i < count; ++i) {
        if (offset + 16 > size) {
            *error = "the property list ends inside property " + std::to_string(i + 1);
            return false;
        }
        const uint32_t key = ReadLE32(data + offset + 4);
        const uint32_t length = ReadLE32(data + offset + 12);
        offset += 16;
        if (length > size - offset) {
            *error = "property " + FourCCText(key) + " is longer than the property list";
            return false;
        }
        ReadProperty(key, data + offset, length, info);
        info->keys.push_back(FourCCText(key));
        offset += (size_t(length) + 3) & ~size_t(3);
    }
    info->propertyCount = int(count);
    return true;
}

static bool EnableNames(const PiplInfo& info, const char* modeName) {
    const std::string& e = info.enableExpression;
    const size_t n = strlen(modeName);
    for (size_t at = e.find(modeName); at != std::string::npos; at = e.find(modeName, at + 1)) {
        const bool startOk = at == 0 || !isalnum(uint8_t(e[at - 1]));
        const bool endOk = at + n == e.size() || !isalnum(uint8_t(e[at + n]));
        if (startOk && endOk) return true;
    }
    return false;
}

// The flags are numbered from the most significant bit of the first byte: bit 0
// bitmap (0x80), bit 1 grayscale (0x40), bit 2 indexed (0x20), bit 3 RGB (0x10).
static bool FlagSet(const PiplInfo& info, int bit) {
    return info.haveModes && (info.modeFlags[bit / 8] & (0x80 >> (bit % 8))) != 0;
}

// Each mode: its flag bit and the name the enable expression gives it. A 16-bit mode
// is also taken by a list that announces its 8-bit form by flag only, as older
// property lists do.
namespace {
const struct {
    int mode;
    int bit;
    int eightBitBit;  // -1: the flag of its own only
    const char* enableName;
    const char* text;
} kModes[] = {{plugInModeGrayScale, 1, -1, "GrayScaleMode", "Grayscale"},
              {plugInModeRGBColor, 3, -1, "RGBMode", "RGB"},
              {plugInModeCMYKColor, 4, -1, "CMYKMode", "CMYK"},
              {plugInModeMultichannel, 7, -1, "MultichannelMode", "Multichannel"},
              {plugInModeDuotone, 8, -1, "DuotoneMode", "Duotone"},
              {plugInModeGray16, 10, 1, "Gray16Mode", "16-bit Grayscale"},
              {plugInModeRGB48, 11, 3, "RGB48Mode", "48-bit RGB"},
              {hostModeCMYK64, 13, -1, "CMYK64Mode", "64-bit CMYK"},
              {hostModeDeepMultichannel, 14, -1, "DeepMultichannelMode", "16-bit Multichannel"},
              {hostModeDuotone16, 15, -1, "Duotone16Mode", "16-bit Duotone"}};
}  // namespace

bool PiplSupportsMode(const PiplInfo& info, int imageMode) {
    for (const auto& m : kModes) {
        if (m.mode != imageMode) continue;
        return FlagSet(info, m.bit) || EnableNames(info, m.enableName) ||
               (m.eightBitBit >= 0 && FlagSet(info, m.eightBitBit));
    }
    return false;
}

std::string ModeListText(const PiplInfo& info) {
    std::string text;
    for (const auto& m : kModes) {
        if (!PiplSupportsMode(info, m.mode)) continue;
        if (!text.empty()) text += ", ";
        text += m.text;
    }
    return text.empty() ? "none" : text;
}

bool PiplTakesSize(const PiplInfo& info, int width, int height) {
    if (!info.haveMaxSize) return width <= kOldHostMaxSide && height <= kOldHostMaxSide;
    return width <= info.maxWidth && height <= info.maxHeight;
}

std::string MaxSizeText(const PiplInfo& info) {
    if (!info.haveMaxSize)
        return "no 'ms32': at most " + std::to_string(kOldHostMaxSide) + " pixels a side";
    return std::to_string(info.maxWidth) + " x " + std::to_string(info.maxHeight) +
           " pixels, width x height ('ms32')";
}

std::string LayerSupportText(const PiplInfo& info) {
    if (!info.haveLayerSupport) return "no 'flly': not on smart objects";
    return info.smartFilters ? "smart filters ('flly')"
                             : "'flly' without the flag: not on smart objects";
}
