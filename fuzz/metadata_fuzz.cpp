// What a picture carries, made from the fuzzer's bytes (texts under keywords of the
// table or of its own, a resolution of any unit and value, a profile), written into
// PNG, TIFF or JPEG with a small picture and read back: the resolution stays known and
// within the format's range, the profile whole, the texts where the table puts them
// (PNG keeps every one, under its standard spelling); read, written and read once more,
// all of it is as the first reading gave it.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_files.h"
#include "fuzz_input.h"
#include "metadata_table.h"
#include "picture_io.h"

namespace {

const char* const kNames[] = {"m.png", "m.tif", "m.jpg"};

std::string Text(FuzzInput* in, size_t most) {
    const std::vector<uint8_t> bytes = in->Bytes(in->Byte() % (most + 1));
    return std::string(bytes.begin(), bytes.end());
}

PictureMetadata MetadataOf(FuzzInput* in) {
    PictureMetadata m;
    size_t count = 0;
    const TextField* fields = TextFields(&count);
    const int texts = in->Byte() % 5;
    for (int i = 0; i < texts; ++i) {
        const uint8_t pick = in->Byte();
        std::string keyword = pick < 2 * count ? fields[pick % count].keyword : Text(in, 80);
        // Another spelling of a keyword of the table.
        if (pick >= count && pick < 2 * count)
            for (char& c : keyword) c = char(c ^ 0x20 * (c >= 'A'));
        m.texts.push_back(PictureText{keyword, Text(in, 200)});
    }
    if (in->Flag()) {
        const ResolutionUnit units[] = {resolutionNone, resolutionInch, resolutionCentimetre};
        m.resolution.known = true;
        m.resolution.unit = units[in->Byte() % 3];
        m.resolution.x = in->Flag() ? in->Real() : in->U16();
        m.resolution.y = in->Flag() ? in->Real() : in->U16();
    }
    m.iccProfile = in->Rest();
    return m;
}

// A keyword PNG can hold: 1 to 79 bytes, none of them 0.
bool PngKeyword(const std::string& keyword) {
    return !keyword.empty() && keyword.size() <= 79 && keyword.find('\0') == std::string::npos;
}

// What the first reading must give of the texts, by the format.
std::vector<PictureText> ExpectedTexts(const PictureMetadata& m, int format) {
    std::vector<PictureText> texts;
    if (format == 0) {
        for (const PictureText& t : m.texts)
            if (PngKeyword(t.keyword))
                texts.push_back(PictureText{StandardKeyword(t.keyword), t.value});
    } else if (format == 1) {
        // A tag's text ends at its first 0; an empty one is none.
        for (const auto& t : TiffTexts(m)) {
            const std::string value = t.second.substr(0, t.second.find('\0'));
            if (!value.empty())
                texts.push_back(PictureText{FieldOfTiffTag(t.first)->keyword, value});
        }
    } else {
        for (const std::string& comment : JpegComments(m))
            texts.push_back(PictureText{"Comment", comment});
    }
    return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    const int format = in.Byte() % 3;
    const bool cmyk = format == 2 && in.Flag();
    const PictureMetadata written = MetadataOf(&in);
    HostImage picture;
    picture.width = 3;
    picture.height = 2;
    picture.colourPlanes = cmyk ? 4 : 3;
    picture.bytesPerSample = 1;
    picture.pixels.assign(size_t(picture.RowBytes()) * 2, 100);
    const std::string first = FuzzFile(kNames[format]),
                      second = FuzzFile(std::string("2") + kNames[format]);
    std::string error;
    if (!WritePictureTo(first, first, picture, written, 90, &error)) abort();
    HostImage image;
    PictureMetadata read, again;
    if (!ReadPicture(first, UINT64_MAX, &image, &read, &error)) abort();
    // JFIF's density of a picture with no resolution is a ratio of 1 to 1, without unit.
    uint8_t unit = 0;
    uint16_t x = 0, y = 0;
    JfifDensity(written.resolution, &unit, &x, &y);
    const bool unsaid = format == 2 && unit == 0 && x == 1 && y == 1;
    if (read.resolution.known != (written.resolution.known && !unsaid)) abort();
    if (read.resolution.known && (!(read.resolution.x > 0) || !(read.resolution.y > 0))) abort();
    if (format == 0 && read.resolution.known) {
        uint32_t perMetreX = 0, perMetreY = 0;
        bool metre = false;
        PixelsPerMetre(read.resolution, &perMetreX, &perMetreY, &metre);
        if (perMetreX == 0 || perMetreY == 0 || perMetreX > 0x7FFFFFFFu ||
            perMetreY > 0x7FFFFFFFu)
            abort();
    }
    if (read.iccProfile != written.iccProfile) abort();
    if (SortedTexts(read.texts) != SortedTexts(ExpectedTexts(written, format))) abort();
    if (!WritePictureTo(second, second, picture, read, 90, &error)) abort();
    if (!ReadPicture(second, UINT64_MAX, &image, &again, &error)) abort();
    if (!SameMetadata(read, again)) abort();
    return 0;
}
