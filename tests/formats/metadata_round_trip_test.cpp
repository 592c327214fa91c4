// What a picture carries, through every format: each keyword of the table with each
// resolution unit into PNG, TIFF and JPEG (RGB and CMYK, whose density goes by hand)
// and back, then once more from what was read, which must stay as it is; PNG's pixels
// per metre as each format gets them; resolutions beyond a format's range; texts
// beyond the bound.
#include <gtest/gtest.h>

#include <math.h>

#include <set>
#include <string>
#include <vector>

#include "host_picture.h"
#include "metadata_table.h"
#include "picture_io.h"
#include "png_chunks.h"
#include "png_metadata.h"
#include "scratch_files.h"

namespace {

struct Format {
    const char* name;  // the file's name, which says its format
    int planes;
};

const Format kFormats[] = {{"rgb.png", 3}, {"rgb.tif", 3}, {"rgb.jpg", 3}, {"cmyk.jpg", 4}};

bool IsPng(const Format& f) { return std::string(f.name).find(".png") != std::string::npos; }
bool IsTiff(const Format& f) { return std::string(f.name).find(".tif") != std::string::npos; }

// The keyword each format gives back for one written (nullptr: it keeps no such text).
struct KeywordCase {
    const char* written;
    const char* png;
    const char* tiff;
    const char* jpeg;
};

const KeywordCase kKeywords[] = {
    {"Title", "Title", "Title", nullptr},
    {"Author", "Author", "Author", nullptr},
    {"Description", "Description", "Description", "Comment"},
    {"Copyright", "Copyright", "Copyright", nullptr},
    {"Creation Time", "Creation Time", nullptr, nullptr},
    {"Software", "Software", "Software", nullptr},
    {"Disclaimer", "Disclaimer", nullptr, nullptr},
    {"Warning", "Warning", nullptr, nullptr},
    {"Source", "Source", nullptr, nullptr},
    {"Comment", "Comment", "Description", "Comment"},
    {"comment", "Comment", "Description", "Comment"},  // as ImageMagick writes it
    {"TITLE", "Title", "Title", nullptr},
    {"Private words", "Private words", nullptr, nullptr}};

const char* Expected(const KeywordCase& k, const Format& f) {
    return IsPng(f) ? k.png : IsTiff(f) ? k.tiff : k.jpeg;
}

HostImage Picture(int planes) {
    return HostPictureOf(6, 4, planes, false, 1, [](int r, int c, int p, uint32_t) {
        return uint32_t(r * 40 + c * 9 + p);
    });
}

bool WriteAndRead(const std::string& path, const Format& f, const PictureMetadata& written,
                  PictureMetadata* read) {
    std::string error;
    EXPECT_TRUE(WritePictureTo(path, path, Picture(f.planes), written, 95, &error)) << error;
    HostImage image;
    const bool taken = ReadPicture(path, UINT64_MAX, &image, read, &error);
    EXPECT_TRUE(taken) << error;
    return taken;
}

std::string Describe(const PictureMetadata& m) {
    std::string text = m.resolution.known ? std::to_string(int(m.resolution.unit)) + " " +
                                                std::to_string(m.resolution.x) + "x" +
                                                std::to_string(m.resolution.y)
                                          : "no resolution";
    for (const PictureText& t : m.texts) text += "; " + t.keyword + "=" + t.value;
    return text;
}

// Every keyword of the table is among the cases, so that a keyword added to the table
// is added here with what each format makes of it.
TEST(MetadataTable, EveryKeywordOfTheTableIsCarriedThroughEveryFormat) {
    size_t count = 0;
    const TextField* fields = TextFields(&count);
    std::set<std::string> cased;
    for (const KeywordCase& k : kKeywords) cased.insert(k.written);
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(cased.count(fields[i].keyword), 1u) << fields[i].keyword;

    ScratchFolder scratch;
    int file = 0;
    for (const Format& f : kFormats)
        for (const KeywordCase& k : kKeywords)
            for (ResolutionUnit unit : {resolutionNone, resolutionInch, resolutionCentimetre}) {
                PictureMetadata written;
                written.resolution = StoredResolution(unit, 300, 150);
                written.texts = {{k.written, std::string("words of ") + k.written}};
                const std::string where = std::string(f.name) + " " + k.written + " unit " +
                                          std::to_string(int(unit));
                const std::string first = scratch.File(std::to_string(file++) + f.name);
                const std::string second = scratch.File(std::to_string(file++) + f.name);
                PictureMetadata read, again;
                if (!WriteAndRead(first, f, written, &read) ||
                    !WriteAndRead(second, f, read, &again))
                    continue;
                ASSERT_TRUE(read.resolution.known) << where;
                EXPECT_EQ(read.resolution.unit, unit) << where;
                EXPECT_EQ(read.resolution.x, 300) << where;
                EXPECT_EQ(read.resolution.y, 150) << where;
                const char* keyword = Expected(k, f);
                if (keyword) {
                    ASSERT_EQ(read.texts.size(), 1u) << where << ": " << Describe(read);
                    EXPECT_EQ(read.texts[0].keyword, keyword) << where;
                    EXPECT_EQ(read.texts[0].value, std::string("words of ") + k.written);
                } else {
                    EXPECT_TRUE(read.texts.empty()) << where << ": " << Describe(read);
                }
                EXPECT_TRUE(read.warnings.empty()) << where;
                EXPECT_EQ(Describe(again), Describe(read)) << where;
            }
}

std::vector<uint8_t> PngWithPhys(uint32_t x, uint32_t y, uint8_t unit) {
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes phys;
    Put32(&phys, x);
    Put32(&phys, y);
    phys.push_back(unit);
    PutChunk(&file, "pHYs", phys);
    PutChunk(&file, "IEND", Bytes());
    return file;
}

// A resolution that PNG stores as a rounding of whole dots per inch is that whole
// number in TIFF and JPEG; one of whole pixels per centimetre stays in centimetres.
TEST(MetadataTable, PngPixelsPerMetreBecomeTheWholeNumberTheyRound) {
    const struct {
        uint32_t perMetre;
        ResolutionUnit unit;
        double value;
    } cases[] = {{11811, resolutionInch, 300},
                 {2835, resolutionInch, 72},
                 {3780, resolutionInch, 96},
                 {23622, resolutionInch, 600},
                 {11800, resolutionCentimetre, 118},
                 {30000, resolutionCentimetre, 300},
                 {11812, resolutionInch, 11812 * 0.0254}};
    ScratchFolder scratch;
    for (const auto& c : cases) {
        const Bytes png = PngWithPhys(c.perMetre, c.perMetre, 1);
        PictureMetadata read;
        ParsePngMetadata(png.data(), png.size(), &read);
        ASSERT_TRUE(read.resolution.known) << c.perMetre;
        EXPECT_EQ(read.resolution.unit, c.unit) << c.perMetre;
        EXPECT_NEAR(read.resolution.x, c.value, 1e-9) << c.perMetre;
        for (const Format& f : kFormats) {
            if (IsPng(f)) continue;
            PictureMetadata back;
            if (!WriteAndRead(scratch.File(std::to_string(c.perMetre) + f.name), f, read, &back))
                continue;
            EXPECT_EQ(back.resolution.unit, c.unit) << c.perMetre << " " << f.name;
            // JPEG's density is whole; TIFF keeps a fraction as a float.
            EXPECT_NEAR(back.resolution.x, IsTiff(f) ? c.value : round(c.value), 1e-4)
                << c.perMetre << " " << f.name;
        }
    }
}

// Values PNG does not allow (2^31 and more) are left out with a warning, never written
// back out of range; a written resolution of any size lands within each format's range,
// above 0, a scaled pair keeping its ratio.
TEST(MetadataTable, ResolutionsBeyondAFormatsRangeAreKeptWithinIt) {
    const Bytes beyond = PngWithPhys(0x80000000u, 11811, 1);
    PictureMetadata read;
    ParsePngMetadata(beyond.data(), beyond.size(), &read, "big.png");
    EXPECT_FALSE(read.resolution.known);
    EXPECT_EQ(read.warnings, std::vector<std::string>{"big.png: its resolution (pHYs) is beyond "
                                                      "what PNG allows and is left out"});
    const Bytes top = PngWithPhys(0x7FFFFFFFu, 0x7FFFFFFFu, 0);
    PictureMetadata topRead;
    ParsePngMetadata(top.data(), top.size(), &topRead);
    EXPECT_TRUE(topRead.resolution.known);

    const struct {
        ResolutionUnit unit;
        double x, y;
    } cases[] = {{resolutionInch, 1e12, 1e12},     {resolutionInch, 1e-12, 1e-12},
                 {resolutionCentimetre, 2e9, 1e9}, {resolutionNone, 1e15, 5e14},
                 {resolutionInch, 0.2, 0.1},       {resolutionInch, 1e6, 5e5}};
    ScratchFolder scratch;
    int file = 0;
    for (const auto& c : cases)
        for (const Format& f : kFormats) {
            PictureMetadata written, back;
            written.resolution = StoredResolution(c.unit, c.x, c.y);
            const std::string path = scratch.File(std::to_string(file++) + f.name);
            if (!WriteAndRead(path, f, written, &back)) continue;
            const std::string where = std::string(f.name) + " " + std::to_string(c.x);
            ASSERT_TRUE(back.resolution.known) << where;
            EXPECT_GT(back.resolution.x, 0) << where;
            EXPECT_GT(back.resolution.y, 0) << where;
            // The pair's ratio where neither value was raised to the format's least.
            if (c.y >= 1) {
                EXPECT_NEAR(back.resolution.x / back.resolution.y, c.x / c.y, 1e-3) << where;
            }
            if (IsPng(f)) {
                uint32_t x = 0, y = 0;
                bool metre = false;
                PixelsPerMetre(back.resolution, &x, &y, &metre);
                EXPECT_LE(x, 0x7FFFFFFFu) << where;
            }
        }
}

// Thirty compressed texts of 4 MiB each, from a file of a few hundred kilobytes: the
// texts kept stay within 64 MiB in all, and one warning counts those left out.
TEST(MetadataTable, CompressedTextsAreBoundedInAll) {
    const std::string text(size_t(4) << 20, 'w');
    uLongf size = compressBound(uLong(text.size()));
    Bytes deflated(size);
    compress2(deflated.data(), &size, reinterpret_cast<const Bytef*>(text.data()),
              uLong(text.size()), 9);
    deflated.resize(size);
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (int i = 0; i < 30; ++i) {
        Bytes chunk = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
        chunk.insert(chunk.end(), deflated.begin(), deflated.end());
        PutChunk(&file, "zTXt", chunk);
    }
    PutChunk(&file, "IEND", Bytes());
    PictureMetadata read;
    ParsePngMetadata(file.data(), file.size(), &read, "texts.png");
    size_t kept = 0;
    for (const PictureText& t : read.texts) kept += t.value.size();
    EXPECT_LE(kept, kMaxTextBytes);
    EXPECT_EQ(read.texts.size(), 16u);
    EXPECT_EQ(read.warnings,
              std::vector<std::string>{"texts.png: 14 text chunk(s) left out: a picture's texts "
                                       "may hold 64 MiB in all"});
}

}  // namespace
