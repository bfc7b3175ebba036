#include "platform/pictureio/PictureLoader.h"
#include "platform/core/FacilityError.h"

#include <QFileInfo>
#include <QImageReader>

namespace quillane {

QString loadErrorMessage(const QString& path) {
    return QStringLiteral("Loading bitmap failed (%1).").arg(path);
}

bool isReadableExtension(const QString& suffix) {
    static const QStringList readable = {
        QStringLiteral("bmp"), QStringLiteral("ico"),  QStringLiteral("jpg"),
        QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("gif"),
        QStringLiteral("tif"), QStringLiteral("tiff")};
    return readable.contains(suffix.toLower());
}

QImage decodePictureFile(const QString& path, qint64 pixelBudget) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (!isReadableExtension(suffix))
        throw FacilityError(loadErrorMessage(path));
    QImageReader reader(path, suffix.toLatin1());
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > pixelBudget)
        throw FacilityError(loadErrorMessage(path));
    // Qt's own default limit (128 MB) is below ordinary camera photos: the budget rules.
    reader.setAllocationLimit(int(pixelBudget * 4 / (1024 * 1024)) + 1);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw FacilityError(loadErrorMessage(path));
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

PictureLoader::PictureLoader(qint64 pixelBudget) : m_pixelBudget(pixelBudget) {}

QImage PictureLoader::load(const QString& path) { return decodePictureFile(path, m_pixelBudget); }

} // namespace quillane
