// What only a 32-bit build can show: rectangles whose working storage does not fit
// in the address space are refused before anything is allocated, and a photograph
// whose float planes and map would not fit renders in bands.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <set>
#include <vector>

#include "fake_image_host.h"
#include "host/block_heap.h"
#include "host/filter_globals.h"
#include "reference_render_tone.h"
#include "render/render_tone.h"
#include "scoped_seam.h"

namespace {

int gAllocCalls = 0;
void* CountingAlloc(size_t bytes) {
    gAllocCalls++;
    return malloc(bytes);
}

void HOSTCALL NoProgress(int32_t, int32_t) { ADD_FAILURE() << "no progress expected"; }

TEST(RenderToneWin32, StorageBeyondTheAddressSpaceIsMemFull) {
    ASSERT_EQ(sizeof(size_t), 4u);
    FilterRecord record = {};
    record.planes = 4;
    record.imageMode = plugInModeRGBColor;
    record.progressProc = NoProgress;
    int16_t result = noErr;
    FilterGlobals globals = {};
    globals.result = &result;
    globals.filterRecord = &record;
    // 65535 x 65535 pixels: 64 GiB of planes, no buffers needed since nothing is read.
    globals.renderRect = {-32768, -32768, 32767, 32767};
    {
        const ScopedSeam heap(&gBlockHeapHooks, BlockHeapHooks{CountingAlloc, nullptr});
        RenderTone(&globals);
    }
    EXPECT_EQ(result, memFullErr);
    EXPECT_EQ(gAllocCalls, 0);
}

// 8000 x 6000 RGB with antialiasing: whole planes and map would be one block of
// 732 MiB and one of 549 MiB, more than a 32-bit process gets in one piece.
TEST(RenderToneWin32, A48MegapixelAntialiasedPhotographRenders) {
    ASSERT_EQ(sizeof(size_t), 4u);
    const FakeImage image{6000, 8000, 3, plugInModeRGBColor};
    auto fill = [](int r, int c, int p) { return uint32_t((r * 7 + c * 3 + p * 85) & 255); };
    const ToneParams params = {-60, 2, 5, -3, 1};
    FakeHost host(image);
    host.FillIn(fill);
    host.params = params;
    RenderTone(&host.globals);
    ASSERT_EQ(host.result, noErr);
    std::set<uint8_t> levels(host.output.begin(), host.output.end());
    levels.erase(0xA5);  // the padding after each row keeps the marker
    EXPECT_EQ(levels, (std::set<uint8_t>{0, 64, 128, 191, 255}));

    // The field is anchored at the rectangle's top: a strip of the first 200 rows,
    // which the reference pass can still hold, is the whole render's first rows.
    FakeHost strip(FakeImage{200, 8000, 3, plugInModeRGBColor});
    strip.FillIn(fill);
    strip.params = params;
    ReferenceRenderTone(&strip.globals);
    ASSERT_EQ(strip.result, noErr);
    ASSERT_EQ(strip.record.outRowBytes, host.record.outRowBytes);
    EXPECT_TRUE(std::equal(strip.output.begin(), strip.output.end(), host.output.begin()));
}

}  // namespace
