#include "platform/pixels/CpuFeatures.h"

#include <cstdlib>
#include <cstring>

namespace quillane {

namespace {

bool portableOnly() {
    const char* value = std::getenv("QUILLANE_PORTABLE_PIXELS");
    return value && std::strcmp(value, "1") == 0;
}

} // namespace

bool hasWideVectors() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool has = !portableOnly() && __builtin_cpu_supports("avx512f");
    return has;
#else
    return false;
#endif
}

bool hasByteLookups() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool has = hasWideVectors() && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi");
    return has;
#else
    return false;
#endif
}

} // namespace quillane
