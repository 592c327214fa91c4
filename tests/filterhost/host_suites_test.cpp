// The host's suites natively, through the routine tables a plug-in is given: handles
// made, locked, resized and disposed; descriptors written and read back; and the
// buffers advanceState delivers for a request, in place or padded.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "descriptor_suite.h"
#include "filter_record.h"
#include "handle_suite.h"
#include "host_picture.h"
#include "image_buffers.h"

namespace {

TEST(HandleSuite, NewLockResizeAndDisposeRoundTrip) {
    const HandleProcs* procs = HostHandleProcs(1);
    ASSERT_EQ(procs->numHandleProcs, 8);
    const int liveBefore = LiveHostHandles();
    Handle h = procs->newProc(10);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(LiveHostHandles(), liveBefore + 1);
    EXPECT_EQ(procs->getSizeProc(h), 10);

    uint8_t* data = reinterpret_cast<uint8_t*>(procs->lockProc(h, 0));
    ASSERT_NE(data, nullptr);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(data[i], 0) << i;  // handed out cleared
    for (int i = 0; i < 10; ++i) data[i] = uint8_t(i + 1);
    // Locked, the block may not move: growing is refused, and the bytes stay.
    EXPECT_EQ(procs->setSizeProc(h, 20), memFullErr);
    EXPECT_EQ(procs->getSizeProc(h), 10);
    procs->unlockProc(h);

    ASSERT_EQ(procs->setSizeProc(h, 20), noErr);
    EXPECT_EQ(procs->getSizeProc(h), 20);
    data = reinterpret_cast<uint8_t*>(procs->lockProc(h, 0));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(data[i], i < 10 ? i + 1 : 0) << i;
    procs->unlockProc(h);

    procs->disposeProc(h);
    EXPECT_FALSE(IsHostHandle(h));
    EXPECT_EQ(LiveHostHandles(), liveBefore);
}

// A pointer the suite never made is not taken for one of its handles.
TEST(HandleSuite, AForeignPointerIsNoHandle) {
    const HandleProcs* procs = HostHandleProcs(1);
    uint8_t* block[4] = {};
    Handle foreign = reinterpret_cast<Handle>(block);
    EXPECT_EQ(procs->getSizeProc(foreign), 0);
    EXPECT_EQ(procs->lockProc(foreign, 0), nullptr);
    EXPECT_EQ(procs->setSizeProc(foreign, 4), filterBadParameters);
    procs->disposeProc(foreign);  // ignored, not freed
    EXPECT_EQ(procs->newProc(-1), nullptr);
}

TEST(HandleSuite, AnnouncesTheVersionItIsAskedFor) {
    EXPECT_EQ(HostHandleProcs(2)->handleProcsVersion, 2);
    EXPECT_EQ(HostHandleProcs(1)->handleProcsVersion, 1);
}

constexpr uint32_t kCoar = MakeFourCC('C', 'o', 'a', 'r');
constexpr uint32_t kAnti = MakeFourCC('A', 'n', 't', 'i');
constexpr uint32_t kXpos = MakeFourCC('x', 'p', 'o', 's');

// What a plug-in writes: an integer and a Boolean, closed into a new descriptor.
PIDescriptorHandle WriteTwoKeys(int32_t coarseness, bool antialias) {
    const WriteDescriptorProcs* write = HostWriteDescriptorProcs();
    PIWriteDescriptor token = write->openWriteDescriptorProc();
    EXPECT_NE(token, nullptr);
    EXPECT_EQ(write->putIntegerProc(token, kCoar, coarseness), noErr);
    EXPECT_EQ(write->putBooleanProc(token, kAnti, antialias ? 1 : 0), noErr);
    PIDescriptorHandle descriptor = nullptr;
    EXPECT_EQ(write->closeWriteDescriptorProc(token, &descriptor), noErr);
    return descriptor;
}

TEST(DescriptorSuite, WrittenKeysReadBackThroughTheReadSuite) {
    const int tokensBefore = OpenDescriptorTokens();
    const int liveBefore = LiveHostHandles();
    const int written = WrittenDescriptors();
    PIDescriptorHandle descriptor = WriteTwoKeys(-37, true);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(WrittenDescriptors(), written + 1);
    EXPECT_EQ(FormatDescriptorInline(DescriptorHandleEntries(descriptor)),
              "Coar long -37; Anti bool true");

    const ReadDescriptorProcs* read = HostReadDescriptorProcs();
    FourCC wanted[] = {kCoar, kAnti, 0};
    PIReadDescriptor token = read->openReadDescriptorProc(descriptor, wanted);
    ASSERT_NE(token, nullptr);
    FourCC key = 0, type = 0;
    int32_t flags = -1;
    int32_t coarseness = 0;
    Boolean antialias = 0;
    int keys = 0;
    while (read->getKeyProc(token, &key, &type, &flags)) {
        ++keys;
        EXPECT_EQ(flags, 0);
        if (key == kCoar) {
            EXPECT_EQ(type, typeInteger);
            EXPECT_EQ(read->getIntegerProc(token, &coarseness), noErr);
        } else if (key == kAnti) {
            EXPECT_EQ(type, typeBoolean);
            EXPECT_EQ(read->getBooleanProc(token, &antialias), noErr);
        }
    }
    EXPECT_EQ(keys, 2);
    EXPECT_EQ(coarseness, -37);
    EXPECT_EQ(antialias, 1);
    EXPECT_EQ(read->closeReadDescriptorProc(token), noErr);
    EXPECT_EQ(OpenDescriptorTokens(), tokensBefore);
    DisposeHostHandle(descriptor);
    EXPECT_EQ(LiveHostHandles(), liveBefore);
}

// A key the plug-in asked for and did not find is its close's error; a value read as
// the wrong type is refused.
TEST(DescriptorSuite, AMissingKeyAndAWrongTypeAreErrors) {
    PIDescriptorHandle descriptor = WriteTwoKeys(5, false);
    const ReadDescriptorProcs* read = HostReadDescriptorProcs();
    FourCC wanted[] = {kCoar, kXpos, 0};
    PIReadDescriptor token = read->openReadDescriptorProc(descriptor, wanted);
    ASSERT_NE(token, nullptr);
    FourCC key = 0, type = 0;
    ASSERT_TRUE(read->getKeyProc(token, &key, &type, nullptr));
    ASSERT_EQ(key, kCoar);
    Boolean asBoolean = 0;
    EXPECT_NE(read->getBooleanProc(token, &asBoolean), noErr);
    EXPECT_EQ(read->closeReadDescriptorProc(token), errMissingParameter);
    DisposeHostHandle(descriptor);
}

// A 16-bit-capable picture whose every sample differs.
HostImage MakeImage(int width, int height, int colourPlanes, bool alpha, int bytesPerSample) {
    return HostPictureOf(width, height, colourPlanes, alpha, bytesPerSample,
                         [](int r, int c, int p, uint32_t full) {
                             return uint32_t(r * 31 + c * 7 + p * 101) % (full + 1);
                         });
}

// A host session for image as RunFilter sets one up, with the record filled.
struct SessionFor {
    explicit SessionFor(const HostImage& picture) : image(picture) {
        session.options = &options;
        session.source = &image;
        session.result = image;
        session.mask = &noMask;
        session.filterRect = {0, 0, int16_t(image.height), int16_t(image.width)};
        FillFilterRecord(session, HostSuites(), nullptr, &record);
        session.record = &record;
    }
    ~SessionFor() { ReleaseBuffers(&session); }
    HostOptions options;
    HostImage image;
    HostImage noMask;
    HostSession session;
    FilterRecord record;
};

struct RequestCase {
    const char* name;
    int bytesPerSample;
    Rect rect;
    int16_t loPlane, hiPlane;
    int16_t padding;
    bool inPlace;  // inside the image: the document itself, at its strides
};

// What the buffer must hold at (row, column) of the request, plane p of it: the
// document inside, outside the padding value (scaled for 16 bits) or the nearest edge.
uint32_t ExpectedSample(const HostImage& image, const RequestCase& c, int row, int column,
                        int p) {
    const bool inside = row >= 0 && row < image.height && column >= 0 && column < image.width;
    if (inside || c.padding == -1) {
        const int r = row < 0 ? 0 : (row >= image.height ? image.height - 1 : row);
        const int k = column < 0 ? 0 : (column >= image.width ? image.width - 1 : column);
        return GetSample(image, r, k, c.loPlane + p);
    }
    if (c.bytesPerSample == 1) return uint32_t(c.padding);
    return (uint32_t(c.padding) * 32768u + 127u) / 255u;
}

uint32_t BufferSample(const uint8_t* at, int bytesPerSample) {
    if (bytesPerSample == 1) return *at;
    uint16_t v;
    memcpy(&v, at, 2);
    return v;
}

class RequestedInput : public ::testing::TestWithParam<RequestCase> {};

TEST_P(RequestedInput, IsDeliveredWithItsStridesAndPadding) {
    const RequestCase& c = GetParam();
    SessionFor host(MakeImage(9, 6, 3, true, c.bytesPerSample));
    FilterRecord& record = host.record;
    record.inRect = c.rect;
    record.inLoPlane = c.loPlane;
    record.inHiPlane = c.hiPlane;
    record.inputPadding = c.padding;
    record.outRect = Rect{0, 0, 0, 0};
    ASSERT_EQ(DeliverRequestedBuffers(&host.session), noErr);

    const HostImage& image = host.image;
    const int planes = c.hiPlane - c.loPlane + 1;
    const int width = c.rect.right - c.rect.left, height = c.rect.bottom - c.rect.top;
    const int32_t rowBytes = record.inRowBytes, columnBytes = record.inColumnBytes;
    EXPECT_EQ(host.session.in.inPlace, c.inPlace);
    EXPECT_EQ(rowBytes, c.inPlace ? image.RowBytes() : width * planes * c.bytesPerSample);
    EXPECT_EQ(columnBytes, c.inPlace ? image.PixelBytes() : planes * c.bytesPerSample);
    EXPECT_EQ(int(record.inPlaneBytes), c.bytesPerSample);
    const uint8_t* data = static_cast<const uint8_t*>(static_cast<void*>(record.inData));
    ASSERT_NE(data, nullptr);
    for (int r = 0; r < height; ++r)
        for (int k = 0; k < width; ++k)
            for (int p = 0; p < planes; ++p) {
                const uint8_t* at = data + ptrdiff_t(r) * rowBytes + ptrdiff_t(k) * columnBytes +
                                    p * c.bytesPerSample;
                ASSERT_EQ(BufferSample(at, c.bytesPerSample),
                          ExpectedSample(image, c, c.rect.top + r, c.rect.left + k, p))
                    << r << "," << k << "," << p;
            }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RequestedInput,
    ::testing::Values(RequestCase{"WholeImage", 1, {0, 0, 6, 9}, 0, 3, 0, true},
                      RequestCase{"InsideOnePlane", 1, {1, 2, 4, 7}, 1, 1, 0, true},
                      RequestCase{"InsideSixteenBits", 2, {2, 3, 6, 9}, 0, 2, 0, true},
                      RequestCase{"PaddedByValue", 1, {-2, -1, 3, 4}, 0, 2, 77, false},
                      RequestCase{"PaddedByEdge", 1, {4, 7, 8, 11}, 1, 3, -1, false},
                      RequestCase{"PaddedSixteenBits", 2, {-1, -1, 7, 10}, 2, 3, 200, false}),
    [](const ::testing::TestParamInfo<RequestCase>& param_info) {
        return std::string(param_info.param.name);
    });

// An output buffer reaching outside the image is a copy; what the plug-in writes into
// it lands in the result inside the image only, on the planes it asked for.
TEST(RequestedOutput, WritesLandInsideTheImageOnItsPlanes) {
    SessionFor host(MakeImage(5, 4, 3, false, 1));
    FilterRecord& record = host.record;
    record.inRect = Rect{0, 0, 0, 0};
    record.outRect = Rect{-1, 3, 2, 7};  // rows -1..1, columns 3..6
    record.outLoPlane = 1;
    record.outHiPlane = 2;
    ASSERT_EQ(DeliverRequestedBuffers(&host.session), noErr);
    EXPECT_FALSE(host.session.out.inPlace);
    uint8_t* data = static_cast<uint8_t*>(static_cast<void*>(record.outData));
    const int32_t rowBytes = record.outRowBytes;
    ASSERT_EQ(rowBytes, 4 * 2);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 4; ++k)
            for (int p = 0; p < 2; ++p)
                data[r * rowBytes + k * 2 + p] = uint8_t(200 + r * 8 + k * 2 + p);
    StoreOutputBuffer(&host.session);

    const HostImage& before = host.image;
    const HostImage& after = host.session.result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 5; ++column)
            for (int p = 0; p < 3; ++p) {
                const bool written = row <= 1 && column >= 3 && p >= 1;
                const uint32_t expected = written ? uint32_t(200 + (row + 1) * 8 +
                                                             (column - 3) * 2 + (p - 1))
                                                  : GetSample(before, row, column, p);
                ASSERT_EQ(GetSample(after, row, column, p), expected)
                    << row << "," << column << "," << p;
            }
}

// Planes the image does not have are the plug-in's error, and nothing stays delivered.
TEST(RequestedInput, PlanesBeyondTheImageAreRefused) {
    SessionFor host(MakeImage(4, 3, 1, false, 1));
    FilterRecord& record = host.record;
    record.inRect = Rect{0, 0, 3, 4};
    record.inLoPlane = 0;
    record.inHiPlane = 1;
    EXPECT_EQ(DeliverRequestedBuffers(&host.session), filterBadParameters);
    EXPECT_EQ(static_cast<void*>(record.inData), nullptr);
    EXPECT_EQ(static_cast<void*>(record.outData), nullptr);
}

}  // namespace
