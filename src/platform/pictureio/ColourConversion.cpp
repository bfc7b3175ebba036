#include "platform/pictureio/ColourConversion.h"

#include <QColorSpace>

namespace quillane {

void convertToSrgb(QImage& image) {
    const QColorSpace space = image.colorSpace();
    if (image.isNull() || !space.isValid() || space == QColorSpace(QColorSpace::SRgb))
        return;
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break;
    default:
        // Indexed, grey and deep pictures: the program keeps 32-bit pixels in the end anyway.
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        image.setColorSpace(space);
    }
    image.convertToColorSpace(QColorSpace::SRgb);
}

} // namespace quillane
