#include "platform/pictureio/JxlCodec.h"
#include "platform/pictureio/DecodedPixels.h"
#include "platform/pictureio/EncodedBytes.h"
#include "platform/pictureio/PictureCodecs.h"

#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>
#include <memory>

namespace quillane {

namespace {

struct JxlDeleter {
    void operator()(JxlDecoder* decoder) const { JxlDecoderDestroy(decoder); }
};

struct RunnerDeleter {
    void operator()(void* runner) const { JxlThreadParallelRunnerDestroy(runner); }
};

// 8-bit RGBA, the one layout libjxl hands out that we turn into ARGB32 in place.
constexpr JxlPixelFormat kRgba8 = {4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};

bool isSrgb(const JxlColorEncoding& encoding) {
    return encoding.color_space == JXL_COLOR_SPACE_RGB &&
           encoding.white_point == JXL_WHITE_POINT_D65 &&
           encoding.primaries == JXL_PRIMARIES_SRGB &&
           encoding.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
}

// The colour space of the pixels the decoder hands out; invalid means sRGB.
QColorSpace outputColourSpace(const JxlDecoder* decoder) {
    JxlColorEncoding encoding;
    if (JxlDecoderGetColorAsEncodedProfile(decoder, &kRgba8, JXL_COLOR_PROFILE_TARGET_DATA,
                                           &encoding) == JXL_DEC_SUCCESS &&
        isSrgb(encoding))
        return {};
    std::size_t size = 0;
    if (JxlDecoderGetICCProfileSize(decoder, &kRgba8, JXL_COLOR_PROFILE_TARGET_DATA, &size) !=
            JXL_DEC_SUCCESS ||
        size == 0 || size > (std::size_t(16) << 20))
        return {};
    QByteArray icc(qsizetype(size), '\0');
    if (JxlDecoderGetColorAsICCProfile(decoder, &kRgba8, JXL_COLOR_PROFILE_TARGET_DATA,
                                       reinterpret_cast<uint8_t*>(icc.data()),
                                       size) != JXL_DEC_SUCCESS)
        return {};
    return QColorSpace::fromIccProfile(icc);
}

} // namespace

QImage decodeJxl(const uchar* data, std::size_t size, qint64 pixelBudget,
                 PixelBufferProvider* buffers) {
    if (size == 0)
        return {};
    std::unique_ptr<JxlDecoder, JxlDeleter> decoder(JxlDecoderCreate(nullptr));
    std::unique_ptr<void, RunnerDeleter> runner(
        JxlThreadParallelRunnerCreate(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads()));
    if (!decoder || !runner ||
        JxlDecoderSetParallelRunner(decoder.get(), JxlThreadParallelRunner, runner.get()) !=
            JXL_DEC_SUCCESS ||
        JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING |
                                                     JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
        // Straight alpha whatever the file holds: the conversion below premultiplies.
        JxlDecoderSetUnpremultiplyAlpha(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(decoder.get(), data, size) != JXL_DEC_SUCCESS)
        return {};
    JxlDecoderCloseInput(decoder.get());

    QSize pictureSize;
    QColorSpace colourSpace;
    QImage image;
    for (;;) {
        switch (JxlDecoderProcessInput(decoder.get())) {
        case JXL_DEC_BASIC_INFO: {
            JxlBasicInfo info;
            if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS ||
                info.xsize > INT_MAX || info.ysize > INT_MAX)
                return {};
            // Orientations 5 to 8 exchange width and height; the decoder turns the picture.
            pictureSize = info.orientation > JXL_ORIENT_ROTATE_180
                              ? QSize(int(info.ysize), int(info.xsize))
                              : QSize(int(info.xsize), int(info.ysize));
            if (!fitsPixelBudget(pictureSize, pixelBudget))
                return {};
            break;
        }
        case JXL_DEC_COLOR_ENCODING:
            colourSpace = outputColourSpace(decoder.get());
            break;
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
            image = allocateDecodedPicture(pictureSize, buffers);
            std::size_t needed = 0;
            if (image.isNull() ||
                JxlDecoderImageOutBufferSize(decoder.get(), &kRgba8, &needed) != JXL_DEC_SUCCESS ||
                needed != std::size_t(image.sizeInBytes()) ||
                image.bytesPerLine() != qsizetype(pictureSize.width()) * 4 ||
                JxlDecoderSetImageOutBuffer(decoder.get(), &kRgba8, image.bits(), needed) !=
                    JXL_DEC_SUCCESS)
                return {};
            break;
        }
        case JXL_DEC_FULL_IMAGE:
            // The first frame is the picture; an animation's later frames are not wanted.
            if (image.isNull())
                return {};
            convertRgbaToPremultiplied(image.constBits(), image.bytesPerLine(), image);
            image.setColorSpace(colourSpace);
            return image;
        default: // an error, input that ends too early, or a file without a picture
            return {};
        }
    }
}

QImage decodeJxlPicture(QIODevice& device, const PictureFormat&, qint64 pixelBudget,
                        PixelBufferProvider* buffers) {
    const EncodedBytes bytes(device);
    return decodeJxl(bytes.data(), bytes.size(), pixelBudget, buffers);
}

} // namespace quillane
