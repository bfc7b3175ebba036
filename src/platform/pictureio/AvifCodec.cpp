#include "platform/pictureio/AvifCodec.h"
#include "platform/pictureio/DecodedPixels.h"
#include "platform/pictureio/EncodedBytes.h"
#include "platform/pictureio/PictureCodecs.h"

#include <QThread>
#include <QTransform>
#include <avif/avif.h>
#include <memory>

namespace quillane {

namespace {

struct DecoderDeleter {
    void operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }
};

// The picture turned as the file's transform properties say: rotation first, then mirror.
QImage applyTransforms(QImage image, const avifImage& source) {
    if (source.transformFlags & AVIF_TRANSFORM_IROT) {
        // irot turns anticlockwise in steps of 90 degrees; QTransform's angles turn clockwise.
        const int angle = source.irot.angle & 3;
        if (angle != 0)
            image = image.transformed(QTransform().rotate(-90.0 * angle));
    }
    if (source.transformFlags & AVIF_TRANSFORM_IMIR) // mode 0: top and bottom exchanged
        image = image.mirrored(source.imir.mode == 1, source.imir.mode == 0);
    return image;
}

} // namespace

QImage decodeAvif(const uchar* data, std::size_t size, qint64 pixelBudget,
                  PixelBufferProvider* buffers) {
    std::unique_ptr<avifDecoder, DecoderDeleter> decoder(avifDecoderCreate());
    if (!decoder || size == 0)
        return {};
    decoder->maxThreads = qMax(1, QThread::idealThreadCount());
    decoder->imageSizeLimit =
        uint32_t(qBound(qint64(1), pixelBudget, qint64(AVIF_DEFAULT_IMAGE_SIZE_LIMIT)));
    decoder->ignoreExif = AVIF_TRUE;
    decoder->ignoreXMP = AVIF_TRUE;
    if (avifDecoderSetIOMemory(decoder.get(), data, size) != AVIF_RESULT_OK ||
        avifDecoderParse(decoder.get()) != AVIF_RESULT_OK)
        return {};
    const avifImage* header = decoder->image;
    if (!fitsPixelBudget(QSize(int(qMin<uint32_t>(header->width, INT_MAX)),
                               int(qMin<uint32_t>(header->height, INT_MAX))),
                         pixelBudget))
        return {};
    if (avifDecoderNextImage(decoder.get()) != AVIF_RESULT_OK)
        return {};
    const avifImage* frame = decoder->image;
    const QSize frameSize(int(frame->width), int(frame->height));
    if (!fitsPixelBudget(frameSize, pixelBudget))
        return {};

    const bool turned = frame->transformFlags & (AVIF_TRANSFORM_IROT | AVIF_TRANSFORM_IMIR);
    // A picture that is turned afterwards goes to memory of its own first.
    QImage image = allocateDecodedPicture(frameSize, turned ? nullptr : buffers);
    if (image.isNull())
        return {};
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, frame);
    rgb.depth = 8;
    rgb.format = AVIF_RGB_FORMAT_BGRA; // little-endian ARGB32
    // Straight alpha, premultiplied below as Qt rounds it, so that a lossless AVIF shows the
    // very pixels of the same picture in a PNG.
    rgb.alphaPremultiplied = AVIF_FALSE;
    rgb.pixels = image.bits();
    rgb.rowBytes = uint32_t(image.bytesPerLine());
    if (avifImageYUVToRGB(frame, &rgb) != AVIF_RESULT_OK)
        return {};
    if (frame->alphaPlane)
        premultiplyInPlace(image);

    if (frame->icc.size > 0)
        image.setColorSpace(QColorSpace::fromIccProfile(QByteArray(
            reinterpret_cast<const char*>(frame->icc.data), qsizetype(frame->icc.size))));
    else
        image.setColorSpace(colourSpaceFromCodePoints(int(frame->colorPrimaries),
                                                      int(frame->transferCharacteristics)));
    return turned ? applyTransforms(std::move(image), *frame) : image;
}

QImage decodeAvifPicture(QIODevice& device, const PictureFormat&, qint64 pixelBudget,
                         PixelBufferProvider* buffers) {
    const EncodedBytes bytes(device);
    return decodeAvif(bytes.data(), bytes.size(), pixelBudget, buffers);
}

} // namespace quillane
