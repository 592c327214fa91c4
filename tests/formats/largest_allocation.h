// The largest single allocation while a piece of work runs, seen through the address
// sanitizer's allocation hooks: how a test shows that a reader spent no memory on what
// a file only declares. Without the sanitizer nothing is seen (AllocationsSeen false).
#ifndef KESTRANE_TESTS_LARGEST_ALLOCATION_H
#define KESTRANE_TESTS_LARGEST_ALLOCATION_H

#include <stddef.h>

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
#define KESTRANE_SEES_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRANE_SEES_ALLOCATIONS 1
#endif
#endif

#ifdef KESTRANE_SEES_ALLOCATIONS
// The sanitizer runtime's own, declared as its interface header has it (gcc's
// installation may lack the header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void*, size_t), void (*free_hook)(const volatile void*));
#endif

inline std::atomic<size_t>& LargestAllocationSoFar() {
    static std::atomic<size_t> largest{0};
    return largest;
}

#ifdef KESTRANE_SEES_ALLOCATIONS
inline void NoteAllocation(const volatile void*, size_t size) {
    size_t seen = LargestAllocationSoFar().load();
    while (size > seen && !LargestAllocationSoFar().compare_exchange_weak(seen, size)) {
    }
}
inline void NoteFree(const volatile void*) {}
#endif

inline bool AllocationsSeen() {
#ifdef KESTRANE_SEES_ALLOCATIONS
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(NoteAllocation,
                                                                            NoteFree) != 0;
    return installed;
#else
    return false;
#endif
}

// The largest allocation made while work() ran (0 when allocations are not seen, in a
// build without the sanitizer).
template <typename Work>
size_t LargestAllocationDuring(Work work) {
    AllocationsSeen();
    LargestAllocationSoFar() = 0;
    work();
    return LargestAllocationSoFar().load();
}

#endif
