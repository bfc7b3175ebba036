// The program's side of the metadata module (MetadataModule.h): each call loads the module at
// the first need and passes on. Without a usable module a picture has no metadata to show,
// and a saved picture is written without it, as when exiv2 cannot write it.
#include "platform/pictureio/MetadataModule.h"

#include "platform/core/ProgramModule.h"

#ifndef QUILLANE_METADATA_BUILD_PATH
#define QUILLANE_METADATA_BUILD_PATH "quillane-metadata.so"
#endif
#ifndef QUILLANE_METADATA_INSTALL_DIR
#define QUILLANE_METADATA_INSTALL_DIR "lib/quillane"
#endif

namespace quillane {

namespace {

// Loaded at the first call, by whichever thread makes it.
const MetadataModuleTable* module() {
    static const MetadataModuleTable* const table = loadProgramModule<MetadataModuleTable>(
        "quillane-metadata.so", QUILLANE_METADATA_INSTALL_DIR, QUILLANE_METADATA_BUILD_PATH,
        "quillaneMetadataModule");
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
