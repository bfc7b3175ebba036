#include "platform/pictureio/PictureDecoding.h"
#include "platform/core/FacilityError.h"
#include "platform/pictureio/AvifCodec.h"
#include "platform/pictureio/ColourConversion.h"
#include "platform/pictureio/EncodedBytes.h"
#include "platform/pictureio/HeifCodec.h"
#include "platform/pictureio/JpegDcDraft.h"
#include "platform/pictureio/JpegXrCodec.h"
#include "platform/pictureio/JxlCodec.h"
#include "platform/pictureio/PictureCodecs.h"
#include "platform/pictureio/PngCodec.h"
#include "platform/pictureio/RawCodec.h"

#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QTransform>
#include <cmath>
#include <functional>
#include <optional>

namespace quillane {

namespace {

// Qt's decoders fill the spare byte of RGB32 with 0xff, so those pixels already are valid
// premultiplied ARGB32: relabel them instead of converting.
QImage toPremultiplied(QImage image) {
    if (image.isNull())
        return image;
    if (image.format() == QImage::Format_RGB32)
        image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    else if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

// The picture turned and mirrored as its file's orientation says, its colour space kept.
QImage turned(QImage image, QImageIOHandler::Transformations turn) {
    if (turn == QImageIOHandler::TransformationNone)
        return image;
    const QColorSpace space = image.colorSpace();
    // Mirrored in both directions and then turned a quarter is the three-quarter turn too.
    QImage result = image.mirrored(turn.testFlag(QImageIOHandler::TransformationMirror),
                                   turn.testFlag(QImageIOHandler::TransformationFlip));
    if (turn.testFlag(QImageIOHandler::TransformationRotate90))
        result = result.transformed(QTransform().rotate(90));
    result.setColorSpace(space);
    return result;
}

// Sets `reader` to follow the extension (a file whose content is another format is an error)
// and to leave the turning to us (Qt's own turning drops the colour space); the picture's
// stored size, or an empty size when it is unknown or over `pixelBudget`.
QSize storedSizeWithinBudget(QImageReader& reader, qint64 pixelBudget) {
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > pixelBudget)
        return {};
    return size;
}

QImage decodeWithQt(QIODevice& device, const QString& extension, qint64 pixelBudget,
                    PixelBufferProvider* buffers, int page = 0) {
    const qint64 start = device.pos();
    QImageReader reader(&device, extension.toLatin1());
    if (page != 0 && !reader.jumpToImage(page))
        return {};
    const QSize size = storedSizeWithinBudget(reader, pixelBudget);
    if (size.isEmpty())
        return {};
    // Qt's own default limit (128 MB) is below ordinary camera photos: the budget rules.
    reader.setAllocationLimit(int(pixelBudget * 4 / (1024 * 1024)) + 1);

    QImage image;
    const QImage::Format format = reader.imageFormat();
    if (buffers && reader.transformation() == QImageIOHandler::TransformationNone &&
        (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied))
        image = buffers->allocate(size, format); // Qt's decoders fill an image of their size
    if (!reader.read(&image) || image.isNull())
        return {};
    image = turned(std::move(image), reader.transformation());
    // The values stay as the file has them; only what is shown is converted (for the screen).
    if (extension == QLatin1String("png"))
        image.setColorSpace(pngColourSpace(image.colorSpace(), device, start));
    return toPremultiplied(std::move(image));
}

constexpr int kWholeFromEighths = 5;
constexpr qint64 kWholeUpToPixels = 4'000'000;

// The eighths (1 to 8) of its stored size a JPEG must be decoded at so that, upright, it still
// has a pixel for each pixel it takes when fitted into `cover`.
int coveringEighths(QSize stored, QImageIOHandler::Transformations transformation, QSize cover) {
    const QSize upright =
        transformation & QImageIOHandler::TransformationRotate90 ? stored.transposed() : stored;
    const double shown = std::min(double(cover.width()) / upright.width(),
                                  double(cover.height()) / upright.height());
    return std::clamp(int(std::ceil(8 * shown - 1e-9)), 1, 8);
}

// The draft at an eighth from the blocks' DC values alone (JpegDcDraft.h), or null for the
// Qt path to take over; the device is left where it was.
QImage decodeJpegEighth(QIODevice& device, qint64 pixelBudget) {
    const qint64 start = device.pos();
    QImage draft;
    if (start == 0 && device.seek(0)) {
        const EncodedBytes bytes(device);
        draft = decodeJpegDcDraft(bytes.data(), bytes.size(), pixelBudget);
    }
    device.seek(start);
    return draft;
}

QImage decodeReducedJpeg(QIODevice& device, const QString& extension, qint64 pixelBudget,
                         QSize cover, QSize& fullSize) {
    const qint64 start = device.pos();
    std::optional<QImageReader> reader(std::in_place, &device, extension.toLatin1());
    // The whole picture's budget rules even when only a reduction of it is decoded.
    const QSize size = storedSizeWithinBudget(*reader, pixelBudget);
    if (size.isEmpty())
        return {};
    const QImageIOHandler::Transformations transformation = reader->transformation();
    const int eighths = coveringEighths(size, transformation, cover);
    // A picture of a few megapixels that loses less than half its width in the view comes
    // whole: the reduction would spare a few milliseconds and cost a second decode.
    if (eighths >= 8 ||
        (eighths >= kWholeFromEighths && qint64(size.width()) * size.height() <= kWholeUpToPixels))
        return {};
    fullSize = transformation & QImageIOHandler::TransformationRotate90 ? size.transposed() : size;
    if (eighths == 1) {
        reader.reset(); // it has read ahead: the device is read afresh either way
        if (!device.seek(start))
            return {};
        // The partial blocks at the right and bottom go, as in the decode by eighths.
        if (QImage draft = decodeJpegEighth(device, pixelBudget); !draft.isNull())
            return turned(
                draft.copy(0, 0, std::max(1, size.width() / 8), std::max(1, size.height() / 8)),
                transformation);
        reader.emplace(&device, extension.toLatin1());
        if (storedSizeWithinBudget(*reader, pixelBudget) != size)
            return {};
    }
    // Rounded down, so that the decoder's own choice of eighths is exactly ours; it then
    // trims at most a pixel off the scaled result.
    reader->setScaledSize(
        QSize(std::max(1, size.width() * eighths / 8), std::max(1, size.height() * eighths / 8)));
    QImage image;
    if (!reader->read(&image) || image.isNull())
        return {};
    image = turned(std::move(image), transformation);
    return toPremultiplied(std::move(image));
}

QImage decodeJpegXrDevice(QIODevice& device, qint64 pixelBudget) {
    if (auto* file = qobject_cast<QFile*>(&device); file && file->size() > 0) {
        if (uchar* data = file->map(0, file->size())) {
            QImage image = decodeJpegXr(data, std::size_t(file->size()), pixelBudget);
            file->unmap(data);
            return image;
        }
    }
    const QByteArray data = device.readAll();
    return decodeJpegXr(reinterpret_cast<const uchar*>(data.constData()), std::size_t(data.size()),
                        pixelBudget);
}

} // namespace

QImage decodeWithQtPlugin(QIODevice& device, const PictureFormat& format, qint64 pixelBudget,
                          PixelBufferProvider* buffers) {
    return decodeWithQt(device, QString::fromLatin1(format.qtFormat), pixelBudget, buffers);
}

QImage decodeAvifPicture(QIODevice& device, const PictureFormat&, qint64 pixelBudget,
                         PixelBufferProvider* buffers) {
    const EncodedBytes bytes(device);
    return decodeAvif(bytes.data(), bytes.size(), pixelBudget, buffers);
}

QImage decodeHeifPicture(QIODevice& device, const PictureFormat&, qint64 pixelBudget,
                         PixelBufferProvider* buffers) {
    const EncodedBytes bytes(device);
    return decodeHeif(bytes.data(), bytes.size(), pixelBudget, buffers);
}

QImage decodeJxlPicture(QIODevice& device, const PictureFormat&, qint64 pixelBudget,
                        PixelBufferProvider* buffers) {
    const EncodedBytes bytes(device);
    return decodeJxl(bytes.data(), bytes.size(), pixelBudget, buffers);
}

bool isRawExtension(const QString& extension) {
    const PictureFormat* format = findPictureFormat(extension);
    return format && format->decode == decodeRawPicture;
}

QImage decodeRawPicture(QIODevice& device, const PictureFormat&, qint64 pixelBudget,
                        PixelBufferProvider* buffers) {
    const EncodedBytes bytes(device);
    return decodeRaw(bytes.data(), bytes.size(), pixelBudget, buffers);
}

QImage decodeJpegXrPicture(QIODevice& device, const PictureFormat&, qint64 pixelBudget,
                           PixelBufferProvider*) {
    return decodeJpegXrDevice(device, pixelBudget);
}

QImage decodePicture(QIODevice& device, const QString& extension, qint64 pixelBudget,
                     PixelBufferProvider* buffers) {
    const PictureFormat* format = findPictureFormat(extension);
    if (!format || !format->decode)
        return {};
    return format->decode(device, *format, pixelBudget, buffers);
}

QImage decodePicturePage(QIODevice& device, const QString& extension, qint64 pixelBudget, int page,
                         PixelBufferProvider* buffers) {
    if (page == 0)
        return decodePicture(device, extension, pixelBudget, buffers);
    const PictureFormat* format = findPictureFormat(extension);
    if (!format || format->decode != decodeWithQtPlugin || page < 0)
        return {};
    return decodeWithQt(device, QString::fromLatin1(format->qtFormat), pixelBudget, buffers, page);
}

int picturePageCount(QIODevice& device, const QString& extension) {
    const PictureFormat* format = findPictureFormat(extension);
    // Only TIFF's pages are pages; a GIF's or WebP's pictures are an animation's frames.
    if (!format || !format->qtFormat || qstrncmp(format->qtFormat, "tif", 3) != 0)
        return 1;
    const qint64 start = device.pos();
    QImageReader reader(&device, format->qtFormat);
    reader.setAutoDetectImageFormat(false);
    const int count = reader.imageCount();
    device.seek(start);
    return std::max(1, count);
}

QImage decodePictureReduced(QIODevice& device, const QString& extension, qint64 pixelBudget,
                            QSize cover, QSize& fullSize, PixelBufferProvider* buffers) {
    const PictureFormat* format = findPictureFormat(extension);
    const auto isJpeg = [](const char* qtFormat) {
        return qtFormat && (qstrcmp(qtFormat, "jpeg") == 0 || qstrcmp(qtFormat, "jpg") == 0);
    };
    // The first look smaller than the whole picture that the format can give, if any.
    std::function<QImage()> reduce;
    if (format && !cover.isEmpty()) {
        if (format->decode == decodeWithQtPlugin && isJpeg(format->qtFormat))
            reduce = [&] {
                return decodeReducedJpeg(device, extension, pixelBudget, cover, fullSize);
            };
        else if (format->decode == decodePngPicture)
            reduce = [&] { return decodeReducedPng(device, pixelBudget, cover, fullSize); };
        else if (format->decode == decodeRawPicture)
            reduce = [&] {
                const EncodedBytes bytes(device);
                return decodeRawPreview(bytes.data(), bytes.size(), pixelBudget, cover, fullSize);
            };
    }
    if (reduce) {
        const qint64 start = device.pos();
        if (QImage reduced = reduce(); !reduced.isNull())
            return reduced;
        if (!device.seek(start)) // the whole picture, as ever, with its own checks
            return {};
    }
    QImage whole = decodePicture(device, extension, pixelBudget, buffers);
    fullSize = whole.size();
    return whole;
}

QImage decodePictureFile(const QString& path, qint64 pixelBudget) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FacilityError(loadErrorMessage(path));
    QImage image = decodePicture(file, pictureFileExtension(path), pixelBudget);
    if (image.isNull())
        throw FacilityError(loadErrorMessage(path));
    return image;
}

} // namespace quillane
