#include "platform/pictureio/AvifCodec.h"
#include "platform/pictureio/DecodedPixels.h"
#include "platform/pictureio/PictureEncoding.h"
#include "platform/pictureio/SaveQuality.h"

#include <QIODevice>

#include <QThread>
#include <QTransform>
#include <algorithm>
#include <avif/avif.h>
#include <memory>

namespace quillane {

namespace {

struct AvifDeleter {
    void operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }
    void operator()(avifEncoder* encoder) const { avifEncoderDestroy(encoder); }
    void operator()(avifImage* image) const { avifImageDestroy(image); }
};

// AV1's quantizer (0 best to 63) for a quality of 1 to 99.
int quantizerFor(int quality) {
    return std::clamp((100 - quality) * 63 / 100, 0, 63);
}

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
    std::unique_ptr<avifDecoder, AvifDeleter> decoder(avifDecoderCreate());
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

bool encodeAvif(const QImage& picture, QIODevice& device, int quality,
                const PictureMetadata& metadata) {
    if (picture.isNull())
        return false;
    const bool lossless = quality >= kLosslessSaveQuality;
    const bool alpha = hasTransparentPixels(picture);
    // Straight alpha, as the file stores it; Qt's rounding makes the way back exact.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    std::unique_ptr<avifImage, AvifDeleter> image(
        avifImageCreate(uint32_t(argb.width()), uint32_t(argb.height()), 8,
                        lossless ? AVIF_PIXEL_FORMAT_YUV444 : AVIF_PIXEL_FORMAT_YUV420));
    std::unique_ptr<avifEncoder, AvifDeleter> encoder(avifEncoderCreate());
    if (!image || !encoder)
        return false;
    image->yuvRange = AVIF_RANGE_FULL;
    image->colorPrimaries = AVIF_COLOR_PRIMARIES_BT709;
    image->transferCharacteristics = AVIF_TRANSFER_CHARACTERISTICS_SRGB;
    image->matrixCoefficients =
        lossless ? AVIF_MATRIX_COEFFICIENTS_IDENTITY : AVIF_MATRIX_COEFFICIENTS_BT601;
    const QByteArray icc =
        picture.colorSpace().isValid() ? picture.colorSpace().iccProfile() : QByteArray();
    if (!icc.isEmpty())
        avifImageSetProfileICC(image.get(), reinterpret_cast<const uint8_t*>(icc.constData()),
                               std::size_t(icc.size()));
    // libavif finds the TIFF header in the EXIF block itself.
    if (!metadata.exif.isEmpty())
        avifImageSetMetadataExif(image.get(),
                                 reinterpret_cast<const uint8_t*>(metadata.exif.constData()),
                                 std::size_t(metadata.exif.size()));
    if (!metadata.xmp.isEmpty())
        avifImageSetMetadataXMP(image.get(),
                                reinterpret_cast<const uint8_t*>(metadata.xmp.constData()),
                                std::size_t(metadata.xmp.size()));

    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image.get());
    rgb.depth = 8;
    rgb.format = AVIF_RGB_FORMAT_BGRA; // little-endian ARGB32
    rgb.ignoreAlpha = alpha ? AVIF_FALSE : AVIF_TRUE;
    rgb.pixels = const_cast<uint8_t*>(argb.constBits()); // only read
    rgb.rowBytes = uint32_t(argb.bytesPerLine());
    if (avifImageRGBToYUV(image.get(), &rgb) != AVIF_RESULT_OK)
        return false;

    encoder->maxThreads = qMax(1, QThread::idealThreadCount());
    // Speed 8 of 0 to 10: a 12-megapixel photo takes seconds, not a minute, for files a few
    // percent larger than the slowest settings give.
    encoder->speed = 8;
    const int quantizer = lossless ? AVIF_QUANTIZER_LOSSLESS : quantizerFor(quality);
    encoder->minQuantizer = encoder->maxQuantizer = quantizer;
    encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = AVIF_QUANTIZER_LOSSLESS;
    avifRWData output = AVIF_DATA_EMPTY;
    const bool encoded = avifEncoderWrite(encoder.get(), image.get(), &output) == AVIF_RESULT_OK;
    const bool written = encoded && device.write(reinterpret_cast<const char*>(output.data),
                                                 qint64(output.size)) == qint64(output.size);
    avifRWDataFree(&output);
    return written;
}

} // namespace quillane
