// The blocks the module takes from the Windows global heap start zero-filled: the
// globals of every host but Fireworks rely on it (no dialog asked for, no preview
// buffers), and so does the data of an own handle. Each block is asked for right
// after a block of its size was filled with other bytes and freed, where the heap
// is likely to hand out the same memory again, so that zeros mean zero-filled.
#include <windows.h>

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "host/global_heap.h"
#include "host/handles.h"
#include "params/tone_params.h"

namespace {

const uint8_t kStale = 0xA5;

// Several blocks of this size, filled and freed in turn.
void LeaveStaleBytes(SIZE_T size) {
    std::vector<HGLOBAL> blocks;
    for (int i = 0; i < 8; ++i) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
        ASSERT_NE(nullptr, block);
        void* address = GlobalLock(block);
        ASSERT_NE(nullptr, address);
        memset(address, kStale, size);
        GlobalUnlock(block);
        blocks.push_back(block);
    }
    for (HGLOBAL block : blocks) GlobalFree(block);
}

int NonZeroBytes(const void* block, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(block);
    int count = 0;
    for (size_t i = 0; i < size; ++i) count += bytes[i] != 0;
    return count;
}

TEST(GlobalHeap, TheGlobalsBlockStartsZeroFilled) {
    const int32_t size = int32_t(sizeof(FilterGlobals));
    for (int round = 0; round < 4; ++round) {
        LeaveStaleBytes(SIZE_T(size));
        void* block = NewLockedBlock(size);
        ASSERT_NE(nullptr, block);
        EXPECT_EQ(0, NonZeroBytes(block, size_t(size))) << "round " << round;
        GlobalBlockFreeLocked(block);
    }
    EXPECT_EQ(nullptr, NewLockedBlock(-1));
}

TEST(GlobalHeap, AnOwnHandlesDataStartsZeroFilled) {
    const int32_t size = int32_t(sizeof(ToneParams));
    for (int round = 0; round < 4; ++round) {
        LeaveStaleBytes(SIZE_T(size));
        Handle handle = NewOwnHandle(size);
        ASSERT_NE(nullptr, handle);
        const void* data = *reinterpret_cast<void* const*>(handle);
        ASSERT_NE(nullptr, data);
        EXPECT_EQ(0, NonZeroBytes(data, size_t(size))) << "round " << round;
        DisposeOwnHandle(handle);
    }
    EXPECT_EQ(nullptr, NewOwnHandle(-1));
}

}  // namespace
