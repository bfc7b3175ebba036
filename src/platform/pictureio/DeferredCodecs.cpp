// The program's side of the codec module (CodecModule.h): each call loads the module at the
// first need and passes on. Without a usable module the decoders give no picture and the
// encoders fail, as they do for a damaged file, and the callers report it as such.
#include "platform/pictureio/CodecModule.h"

#include "platform/core/ProgramModule.h"

#ifndef QUILLANE_CODECS_BUILD_PATH
#define QUILLANE_CODECS_BUILD_PATH "quillane-codecs.so"
#endif
#ifndef QUILLANE_CODECS_INSTALL_DIR
#define QUILLANE_CODECS_INSTALL_DIR "lib/quillane"
#endif

namespace quillane {

namespace {

// Loaded at the first call, by whichever thread makes it.
const CodecModuleTable* module() {
    static const CodecModuleTable* const table =
        loadProgramModule<CodecModuleTable>("quillane-codecs.so", QUILLANE_CODECS_INSTALL_DIR,
                                            QUILLANE_CODECS_BUILD_PATH, "quillaneCodecModule");
    return table;
}

} // namespace

QImage decodeAvif(const uchar* data, std::size_t size, qint64 pixelBudget,
                  PixelBufferProvider* buffers) {
    const CodecModuleTable* codecs = module();
    return codecs ? codecs->avifDecode(data, size, pixelBudget, buffers) : QImage();
}

bool encodeAvif(const QImage& image, QIODevice& device, int quality,
                const PictureMetadata& metadata) {
    const CodecModuleTable* codecs = module();
    return codecs && codecs->avifEncode(image, device, quality, metadata);
}

QImage decodeHeif(const uchar* data, std::size_t size, qint64 pixelBudget,
                  PixelBufferProvider* buffers) {
    const CodecModuleTable* codecs = module();
    return codecs ? codecs->heifDecode(data, size, pixelBudget, buffers) : QImage();
}

QImage decodeJxl(const uchar* data, std::size_t size, qint64 pixelBudget,
                 PixelBufferProvider* buffers) {
    const CodecModuleTable* codecs = module();
    return codecs ? codecs->jxlDecode(data, size, pixelBudget, buffers) : QImage();
}

bool encodeJxl(const QImage& image, QIODevice& device, int quality,
               const PictureMetadata& metadata) {
    const CodecModuleTable* codecs = module();
    return codecs && codecs->jxlEncode(image, device, quality, metadata);
}

QImage decodeRaw(const uchar* data, std::size_t size, qint64 pixelBudget,
                 PixelBufferProvider* buffers) {
    const CodecModuleTable* codecs = module();
    return codecs ? codecs->rawDecode(data, size, pixelBudget, buffers) : QImage();
}

QImage decodeRawPreview(const uchar* data, std::size_t size, qint64 pixelBudget, QSize cover,
                        QSize& fullSize) {
    const CodecModuleTable* codecs = module();
    return codecs ? codecs->rawPreview(data, size, pixelBudget, cover, fullSize) : QImage();
}

void completeRawMetadata(const uchar* data, std::size_t size, PictureMetadata& metadata) {
    if (const CodecModuleTable* codecs = module())
        codecs->rawMetadata(data, size, metadata);
}

QImage decodeJpegXr(const uchar* data, std::size_t size, qint64 pixelBudget) {
    const CodecModuleTable* codecs = module();
    return codecs ? codecs->jpegXrDecode(data, size, pixelBudget) : QImage();
}

bool encodeJpegXr(const QImage& image, QIODevice& device) {
    const CodecModuleTable* codecs = module();
    return codecs && codecs->jpegXrEncode(image, device);
}

} // namespace quillane
