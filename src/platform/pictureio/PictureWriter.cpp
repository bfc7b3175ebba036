#include "platform/pictureio/PictureWriter.h"
#include "platform/core/FacilityError.h"
#include "platform/pictureio/MetadataWriting.h"
#include "platform/pictureio/PictureEncoding.h"
#include "platform/pictureio/PictureFormats.h"

#include <QBuffer>
#include <QSaveFile>

namespace quillane {

namespace {

// Encodes into `file`; metadata written after encoding needs the whole file in memory first.
bool encodeInto(QSaveFile& file, const QImage& image, const PictureFormat& format, int quality,
                const PictureMetadata& metadata) {
    const QString extension = QLatin1String(format.extension);
    if (format.metadata != PictureFormat::Metadata::Written ||
        (metadata.exif.isEmpty() && metadata.xmp.isEmpty()))
        return encodePicture(image, extension, file, quality, metadata);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!encodePicture(image, extension, buffer, quality))
        return false;
    QByteArray bytes = buffer.buffer();
    buffer.close();
    // Metadata exiv2 cannot write is a loss, not a reason to lose the picture too.
    addMetadata(bytes, metadata);
    return file.write(bytes) == bytes.size();
}

} // namespace

void writePictureFile(const QImage& image, const QString& path, int quality,
                      const PictureMetadata& metadata) {
    const PictureFormat* format = findPictureFormat(pictureFileExtension(path));
    if (image.isNull() || !format || !isWritableExtension(QLatin1String(format->extension)))
        throw FacilityError(saveErrorMessage(path));
    // Never written in place: without commit() the temporary file is discarded.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !encodeInto(file, image, *format, quality, metadata) ||
        !file.commit())
        throw FacilityError(saveErrorMessage(path));
}

void writePictureFile(const QImage& image, const QString& path, const SaveQualities& qualities,
                      const PictureMetadata& metadata) {
    writePictureFile(image, path, qualities.encoderQualityFor(pictureFileExtension(path)),
                     metadata);
}

} // namespace quillane
