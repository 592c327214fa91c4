// The test seam puts its slot back however its scope ends.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "memory/block_heap.h"
#include "scoped_seam.h"

namespace {

int gSlot;

void* NoBlock(size_t) { return nullptr; }

// Fails an assertion, which leaves the function, while the seam is set.
void FailWhileSet() {
    const ScopedSeam seam(&gSlot, 5);
    ASSERT_EQ(0, gSlot) << "the seam is set";
}

TEST(ScopedSeam, AFailedAssertionLeavesTheOldValue) {
    gSlot = 0;
    EXPECT_FATAL_FAILURE(FailWhileSet(), "the seam is set");
    EXPECT_EQ(0, gSlot);
}

TEST(ScopedSeam, NestedSeamsEndInnermostFirst) {
    gSlot = 1;
    {
        const ScopedSeam outer(&gSlot, 2);
        {
            const ScopedSeam inner(&gSlot, 3);
            EXPECT_EQ(3, gSlot);
        }
        EXPECT_EQ(2, gSlot);
    }
    EXPECT_EQ(1, gSlot);
}

TEST(ScopedSeam, TheBlockHeapTakesTheHooksOnlyWhileTheSeamLives) {
    {
        const ScopedSeam heap(&gBlockHeapHooks, BlockHeapHooks{NoBlock, nullptr});
        EXPECT_EQ(nullptr, AllocateBlock(16));
    }
    EXPECT_EQ(nullptr, gBlockHeapHooks.allocate);
    void* block = AllocateBlock(16);
    EXPECT_NE(nullptr, block);
    ReleaseBlock(block);
}

}  // namespace
