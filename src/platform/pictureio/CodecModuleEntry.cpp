/*
 * Hands the program the module's codec functions through one exported C symbol: a single static
 * table, filled once with the module's own function addresses and its struct size, whose address
 * stays valid while the module is loaded.
 */
#include "platform/pictureio/CodecModule.h"

extern "C" __attribute__((visibility("default"))) const quillane::CodecModuleTable*
quillaneCodecModule() {
    using namespace quillane;
    static const CodecModuleTable table{sizeof(CodecModuleTable),
                                        &decodeAvif,
                                        &encodeAvif,
                                        &decodeHeif,
                                        &decodeJxl,
                                        &encodeJxl,
                                        &decodeRaw,
                                        &decodeRawPreview,
                                        &completeRawMetadata,
                                        &decodeJpegXr,
                                        &encodeJpegXr};
    return &table;
}
