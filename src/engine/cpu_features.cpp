#include "engine/cpu_features.h"

#include <stdint.h>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>

// XCR0: the register state the operating system saves on a switch of threads.
static uint64_t EnabledRegisterState(void) {
    uint32_t low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<uint64_t>(high) << 32) | low;
}

CpuFeatures DetectCpuFeatures(void) {
    CpuFeatures features = {false, false, false};
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return features;
    features.sse2 = (d & bit_SSE2) != 0;
    const bool osSavesState = (c & bit_OSXSAVE) != 0;
    const bool avx = (c & bit_AVX) != 0;
    // Bit 1: the xmm registers, bit 2: the upper halves of the ymm registers.
    if (!osSavesState || !avx || (EnabledRegisterState() & 6) != 6) return features;
    if (__get_cpuid_max(0, nullptr) < 7) return features;
    __cpuid_count(7, 0, a, b, c, d);
    features.avx2 = (b & bit_AVX2) != 0;
    // Bits 5 to 7: the opmask registers, the upper halves of zmm0-15, zmm16-31.
    features.avx512 = features.avx2 && (b & bit_AVX512F) != 0 &&
                      (EnabledRegisterState() & 0xE6) == 0xE6;
    return features;
}
#else
CpuFeatures DetectCpuFeatures(void) { return CpuFeatures{false, false, false}; }
#endif
