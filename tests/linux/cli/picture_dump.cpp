// picture_dump PICTURE DUMP: writes what the formats library reads from a picture (its
// layout, depth, profile, resolution, texts and samples) into one file, so that two
// pictures whose writers add varying bytes (the TIFF and JPEG libraries of two builds)
// compare by what they hold.
#include <stdio.h>

#include <string>

#include "picture_io.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: picture_dump PICTURE DUMP\n");
        return 2;
    }
    HostImage picture;
    PictureMetadata metadata;
    std::string error;
    if (!ReadPicture(argv[1], UINT64_MAX, &picture, &metadata, &error)) {
        fprintf(stderr, "picture_dump: %s\n", error.c_str());
        return 1;
    }
    FILE* out = fopen(argv[2], "wb");
    if (!out) return 1;
    fprintf(out, "%dx%d, %d colour planes, alpha %d, %d bytes a sample\n", picture.width,
            picture.height, picture.colourPlanes, picture.hasAlpha ? 1 : 0,
            picture.bytesPerSample);
    fprintf(out, "resolution %d %d %.4f %.4f\n", metadata.resolution.known ? 1 : 0,
            int(metadata.resolution.unit), metadata.resolution.x, metadata.resolution.y);
    for (const PictureText& text : metadata.texts)
        fprintf(out, "text %s: %s\n", text.keyword.c_str(), text.value.c_str());
    fprintf(out, "profile of %zu bytes\n", metadata.iccProfile.size());
    fwrite(metadata.iccProfile.data(), 1, metadata.iccProfile.size(), out);
    fwrite(picture.pixels.data(), 1, picture.pixels.size(), out);
    return fclose(out) == 0 ? 0 : 1;
}
