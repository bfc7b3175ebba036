/*
 * Exports the module's entry point: one static table holding the table's size and the module's
 * reading and writing functions.
 */
#include "platform/pictureio/MetadataModule.h"

extern "C" __attribute__((visibility("default"))) const quillane::MetadataModuleTable*
quillaneMetadataModule() {
    using namespace quillane;
    static const MetadataModuleTable table{sizeof(MetadataModuleTable), &readPictureMetadata,
                                           &addMetadata};
    return &table;
}
