// The program's side of the metadata module (MetadataModule.h): each call loads the module at
// the first need and passes on. Without a usable module a picture has no metadata to show,
// and a saved picture is written without it, as when exiv2 cannot write it.
#include "platform/pictureio/MetadataModule.h"

#include "platform/core/ProgramModule.h"

#include <mutex>

#ifndef QUILLANE_METADATA_BUILD_PATH
#define QUILLANE_METADATA_BUILD_PATH "quillane-metadata.so"
#endif
#ifndef QUILLANE_METADATA_INSTALL_DIR
#define QUILLANE_METADATA_INSTALL_DIR "lib/quillane"
#endif

namespace quillane {

namespace {

constexpr auto kModuleName = "quillane-metadata.so";

const MetadataModuleTable* loadModule() {
    for (const QString& candidate : programModuleCandidates(
             kModuleName, QUILLANE_METADATA_INSTALL_DIR, QUILLANE_METADATA_BUILD_PATH)) {
        using Entry = const MetadataModuleTable* (*)();
        const auto entry =
            reinterpret_cast<Entry>(programModuleEntry(candidate, "quillaneMetadataModule"));
        if (!entry)
            continue;
        const MetadataModuleTable* table = entry();
        if (table && table->size == sizeof(MetadataModuleTable))
            return table;
        qWarning("quillane: %s is not this program's metadata module", qPrintable(candidate));
    }
    qWarning("quillane: no metadata module %s found", kModuleName);
    return nullptr;
}

const MetadataModuleTable* module() {
    static std::once_flag once;
    static const MetadataModuleTable* table = nullptr;
    std::call_once(once, [] { table = loadModule(); });
    return table;
}

} // namespace

void prepareMetadataModule() {
    module();
}

PictureMetadata readPictureMetadata(const uchar* data, qsizetype size) {
    const MetadataModuleTable* metadata = module();
    return metadata ? metadata->read(data, size) : PictureMetadata();
}

bool addMetadata(QByteArray& encoded, const PictureMetadata& metadata) {
    const MetadataModuleTable* table = module();
    return table && table->add(encoded, metadata);
}

} // namespace quillane
