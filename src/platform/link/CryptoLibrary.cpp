#include "platform/link/CryptoLibrary.h"

#include <dlfcn.h>

namespace quillane {

const CryptoLibrary* cryptoLibrary() {
    // Loaded once and kept for the program's life, as a linked library would be.
    static const CryptoLibrary* const library = []() -> const CryptoLibrary* {
        void* handle = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return nullptr;
        static CryptoLibrary found;
        bool complete = true;
#define QUILLANE_CRYPTO_LOOKUP(name)                                                               \
    found.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                        \
    complete = complete && found.name;
        QUILLANE_CRYPTO_CALLS(QUILLANE_CRYPTO_LOOKUP)
#undef QUILLANE_CRYPTO_LOOKUP
        return complete ? &found : nullptr;
    }();
    return library;
}

} // namespace quillane
