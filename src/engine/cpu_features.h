// What the processor offers and the operating system supports, for choosing a noise
// kernel at run time. The module runs no start-up code, so the answer comes from the
// cpuid and xgetbv instructions themselves rather than from the compiler's helpers.
#ifndef KESTRANE_CPU_FEATURES_H
#define KESTRANE_CPU_FEATURES_H

struct CpuFeatures {
    bool sse2;
    bool avx2;    // the instructions, and an operating system that saves the ymm state
    bool avx512;  // AVX-512F and AVX2, and the opmask and zmm state saved as well
};

CpuFeatures DetectCpuFeatures(void);

#endif
