#pragma once

#include "platform/pictureio/AvifCodec.h"
#include "platform/pictureio/HeifCodec.h"
#include "platform/pictureio/JpegXrCodec.h"
#include "platform/pictureio/JxlCodec.h"
#include "platform/pictureio/RawCodec.h"

#include <cstddef>

namespace quillane {

// The codecs whose libraries are large (AVIF, HEIF, JPEG XL, camera RAW, JPEG XR) live in a
// module of their own, quillane-codecs.so, loaded the first time one of them is called. Their
// libraries and those they pull in (encoders for AV1 and HEVC, highway, brotli...) are about
// forty: loading and relocating them, and running their initialisers, took a third of the
// program's start-up, in the window process and in each decoder helper, for pictures that
// rarely need them. The functions of AvifCodec.h, HeifCodec.h, JxlCodec.h, RawCodec.h
// (but isRawExtension) and JpegXrCodec.h keep their declarations: the program's copies pass
// the call on to the module (DeferredCodecs.cpp).
struct CodecModuleTable {
    std::size_t size; // sizeof(CodecModuleTable) of the module: a stale module is refused
    decltype(&decodeAvif) avifDecode;
    decltype(&encodeAvif) avifEncode;
    decltype(&decodeHeif) heifDecode;
    decltype(&decodeJxl) jxlDecode;
    decltype(&encodeJxl) jxlEncode;
    decltype(&decodeRaw) rawDecode;
    decltype(&decodeRawPreview) rawPreview;
    decltype(&completeRawMetadata) rawMetadata;
    decltype(&decodeJpegXr) jpegXrDecode;
    decltype(&encodeJpegXr) jpegXrEncode;
};

} // namespace quillane

// The module's one entry point, looked up by this name.
extern "C" const quillane::CodecModuleTable* quillaneCodecModule();
