#include "platform/pictureio/PictureWriter.h"
#include "platform/core/FacilityError.h"
#include "platform/pictureio/PictureEncoding.h"
#include "platform/pictureio/PictureFormats.h"

#include <QSaveFile>

namespace quillane {

void writePictureFile(const QImage& image, const QString& path, int quality) {
    const QString extension = pictureFileExtension(path);
    if (image.isNull() || !isWritableExtension(extension))
        throw FacilityError(saveErrorMessage(path));
    // Never written in place: without commit() the temporary file is discarded.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !encodePicture(image, extension, file, quality) ||
        !file.commit())
        throw FacilityError(saveErrorMessage(path));
}

} // namespace quillane
