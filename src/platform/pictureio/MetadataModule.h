#pragma once

#include "platform/pictureio/MetadataReading.h"
#include "platform/pictureio/MetadataWriting.h"

#include <cstddef>

namespace quillane {

// exiv2 lives in a module of its own, quillane-metadata.so, loaded the first time metadata is
// read or written: linked, its initialisers (tables of every tag it knows) and relocations
// ran at every start of the window, which writes metadata only when a picture is saved. The
// functions of MetadataReading.h and MetadataWriting.h keep their declarations: the
// program's copies pass the call on to the module (DeferredMetadata.cpp).
struct MetadataModuleTable {
    std::size_t size; // sizeof(MetadataModuleTable) of the module: a stale module is refused
    decltype(&readPictureMetadata) read;
    decltype(&addMetadata) add;
};

// Loads the module now, for a helper that has nothing else to do yet.
void prepareMetadataModule();

} // namespace quillane

// The module's one entry point, looked up by this name.
extern "C" const quillane::MetadataModuleTable* quillaneMetadataModule();
