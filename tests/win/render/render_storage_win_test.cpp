// What only a 32-bit build can show: rectangles whose working storage does not fit
// in the address space are refused before anything is allocated, and a photograph
// whose float planes and map would not fit renders in bands.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/tone_pass.h"
#include "memory/block_heap.h"
#include "reference_render_tone.h"
#include "scoped_seam.h"
#include "test_picture.h"

namespace {

int gAllocCalls = 0;
void* CountingAlloc(size_t bytes) {
    gAllocCalls++;
    return malloc(bytes);
}

bool NoCheckPoint(void*, int32_t, int32_t) {
    ADD_FAILURE() << "no check point expected";
    return true;
}

TEST(RenderToneWin32, StorageBeyondTheAddressSpaceIsOutOfMemory) {
    ASSERT_EQ(sizeof(size_t), 4u);
    // 65535 x 65535 pixels: 64 GiB of planes, no buffers needed since nothing is read.
    PixelView view = {};
    view.planes = 4;
    view.thresholdedPlanes = 3;
    view.bytesPerSample = 1;
    view.rect = PixelRect{-32768, -32768, 32767, 32767};
    const ScopedSeam heap(&gBlockHeapHooks, BlockHeapHooks{CountingAlloc, nullptr});
    const ToneField field = ReferenceField({0, 1, 0, 0, 0}, 1.0);
    EXPECT_EQ(RunTonePass(view, field, ToneCheckPoint{NoCheckPoint, nullptr},
                          DefaultTonePassOptions()),
              kTonePassOutOfMemory);
    EXPECT_EQ(gAllocCalls, 0);
}

// 8000 x 6000 RGB with antialiasing: whole planes and map would be one block of
// 732 MiB and one of 549 MiB, more than a 32-bit process gets in one piece.
TEST(RenderToneWin32, A48MegapixelAntialiasedPhotographRenders) {
    ASSERT_EQ(sizeof(size_t), 4u);
    auto fill = [](int r, int c, int p) { return uint32_t((r * 7 + c * 3 + p * 85) & 255); };
    const ToneField field = ReferenceField({-60, 2, 5, -3, 1}, 1.0);
    const ToneCheckPoint none = {nullptr, nullptr};
    TestPicture picture = MakeTestPicture({6000, 8000, 3, 1});
    FillInput(&picture, fill);
    ASSERT_EQ(RunTonePass(WholeViewOf(&picture), field, none, DefaultTonePassOptions()),
              kTonePassFinished);
    std::set<uint8_t> levels(picture.output.begin(), picture.output.end());
    levels.erase(0xA5);  // the padding after each row keeps the marker
    EXPECT_EQ(levels, (std::set<uint8_t>{0, 64, 128, 191, 255}));

    // The field is anchored at the rectangle's top: a strip of the first 200 rows,
    // which the reference pass can still hold, is the whole render's first rows.
    TestPicture strip = MakeTestPicture({200, 8000, 3, 1});
    FillInput(&strip, fill);
    ASSERT_EQ(ReferenceTonePass(WholeViewOf(&strip), field, none), kTonePassFinished);
    ASSERT_EQ(RowBytesOf(strip.shape), RowBytesOf(picture.shape));
    EXPECT_TRUE(std::equal(strip.output.begin(), strip.output.end(), picture.output.begin()));
}

}  // namespace
