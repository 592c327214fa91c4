// PNG reading through stb_image.
#include "png_image.h"

#include <string.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>

uint16_t FileToHost16(uint16_t v) {
    return uint16_t((uint32_t(v) * 32768u + 32767u) / 65535u);
}

uint16_t HostToFile16(uint16_t v) {
    if (v >= 32768) return 65535;
    return uint16_t((uint32_t(v) * 65535u + 16384u) / 32768u);
}

static void LayoutFromChannels(int channels, HostImage* image) {
    image->colourPlanes = channels >= 3 ? 3 : 1;
    image->hasAlpha = channels == 2 || channels == 4;
}

bool ReadPng(const std::string& path, HostImage* image, std::string* error) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) {
        *error = "cannot open " + path;
        return false;
    }
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t head[8] = {0};
    const size_t got = fread(head, 1, 8, file);
    if (got != 8 || memcmp(head, kSignature, 8) != 0) {
        fclose(file);
        *error = path + " is not a PNG image";
        return false;
    }
    fseek(file, 0, SEEK_SET);
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_file(file, &width, &height, &channels)) {
        fclose(file);
        *error = path + " is a corrupt PNG image (" + stbi_failure_reason() + ")";
        return false;
    }
    const bool sixteen = stbi_is_16_bit_from_file(file) != 0;
    if (width > 30000 || height > 30000) {
        fclose(file);
        *error = path + " is too large (at most 30000 x 30000 pixels)";
        return false;
    }
    LayoutFromChannels(channels, image);
    image->width = width;
    image->height = height;
    image->bytesPerSample = sixteen ? 2 : 1;
    const size_t count = size_t(width) * size_t(height) * size_t(channels);
    image->pixels.assign(count * image->bytesPerSample, 0);
    int w = 0, h = 0, c = 0;
    if (sixteen) {
        stbi_us* data = stbi_load_from_file_16(file, &w, &h, &c, channels);
        fclose(file);
        if (!data) {
            *error = path + " is a corrupt PNG image (" + stbi_failure_reason() + ")";
            return false;
        }
        uint16_t* out = reinterpret_cast<uint16_t*>(image->pixels.data());
        for (size_t i = 0; i < count; ++i) out[i] = FileToHost16(data[i]);
        stbi_image_free(data);
    } else {
        stbi_uc* data = stbi_load_from_file(file, &w, &h, &c, channels);
        fclose(file);
        if (!data) {
            *error = path + " is a corrupt PNG image (" + stbi_failure_reason() + ")";
            return false;
        }
        memcpy(image->pixels.data(), data, count);
        stbi_image_free(data);
    }
    return true;
}

bool ReadGreyPng(const std::string& path, HostImage* image, std::string* error) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) {
        *error = "cannot open " + path;
        return false;
    }
    int w = 0, h = 0, c = 0;
    stbi_uc* data = stbi_load_from_file(file, &w, &h, &c, 1);
    fclose(file);
    if (!data) {
        *error = path + " is not a readable PNG image (" + stbi_failure_reason() + ")";
        return false;
    }
    image->width = w;
    image->height = h;
    image->colourPlanes = 1;
    image->hasAlpha = false;
    image->bytesPerSample = 1;
    image->pixels.assign(data, data + size_t(w) * size_t(h));
    stbi_image_free(data);
    return true;
}

uint32_t GetSample(const HostImage& image, int row, int column, int plane) {
    const size_t index = (size_t(row) * image.width + column) * image.TotalPlanes() + plane;
    if (image.bytesPerSample == 2)
        return reinterpret_cast<const uint16_t*>(image.pixels.data())[index];
    return image.pixels[index];
}

void SetSample(HostImage* image, int row, int column, int plane, uint32_t value) {
    const size_t index = (size_t(row) * image->width + column) * image->TotalPlanes() + plane;
    if (image->bytesPerSample == 2)
        reinterpret_cast<uint16_t*>(image->pixels.data())[index] = uint16_t(value);
    else
        image->pixels[index] = uint8_t(value);
}
