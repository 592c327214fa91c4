// What only a 32-bit build can show: rectangles whose working storage does not fit
// in the address space are refused before anything is allocated.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "host/block_heap.h"
#include "host/filter_globals.h"
#include "render/render_storage.h"
#include "render/render_tone.h"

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
    const BlockHeapHooks saved = gBlockHeapHooks;
    gBlockHeapHooks.allocate = CountingAlloc;
    RenderTone(&globals);
    gBlockHeapHooks = saved;
    EXPECT_EQ(result, memFullErr);
    EXPECT_EQ(gAllocCalls, 0);
}

}  // namespace
