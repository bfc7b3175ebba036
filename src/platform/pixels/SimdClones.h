#pragma once

// Pixel loops are written as plain loops that the compiler vectorises. On x86-64 each loop
// function marked QUILLANE_SIMD_CLONES is compiled twice, for AVX2 and for the baseline, and
// the loader picks the variant the processor supports, so the program still runs anywhere.
// (A clone for "arch=..." would be picked only on that very processor model, not on every
// processor that has its features.)
#if defined(__x86_64__) && defined(__GNUC__) && defined(__linux__)
#define QUILLANE_SIMD_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define QUILLANE_SIMD_CLONES
#endif
