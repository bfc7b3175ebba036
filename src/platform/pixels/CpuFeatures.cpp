/*
 * Answers whether the AVX-512 subsets used by the fast paths are present, each level also
 * requiring the one below it; the processor checks are cached once, but the portable switch, read
 * from the environment on first use and changeable by setPortablePixels, is consulted at every
 * call, so a change takes effect at once.
 */
#include "platform/pixels/CpuFeatures.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace quillane {

namespace {

std::atomic<bool>& portableOnly() {
    static std::atomic<bool> portable = [] {
        const char* value = std::getenv("QUILLANE_PORTABLE_PIXELS");
        return value && std::strcmp(value, "1") == 0;
    }();
    return portable;
}

} // namespace

void setPortablePixels(bool portable) {
    portableOnly() = portable;
}

bool hasWideVectors() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool has = __builtin_cpu_supports("avx512f");
    return has && !portableOnly();
#else
    return false;
#endif
}

bool hasWideWords() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool has = __builtin_cpu_supports("avx512bw");
    return has && hasWideVectors();
#else
    return false;
#endif
}

bool hasByteLookups() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool has = __builtin_cpu_supports("avx512vbmi");
    return has && hasWideWords();
#else
    return false;
#endif
}

} // namespace quillane
