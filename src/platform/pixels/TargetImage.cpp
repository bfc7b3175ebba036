#include "platform/pixels/TargetImage.h"

#include "platform/core/FacilityError.h"

namespace quillane {

QImage sourcePixels(const QImage& source) {
    if (source.isNull() || source.format() == PixelFormat)
        return source;
    return source.convertToFormat(PixelFormat);
}

uchar* prepareTarget(QImage& target, QSize size) {
    const bool fits = !target.isNull() && target.isDetached() && target.size() == size &&
                      target.format() == PixelFormat;
    if (!fits) {
        target = QImage(); // drop the old buffer first, so that both never exist at once
        target = QImage(size, PixelFormat);
        if (target.isNull() && !size.isEmpty())
            throw FacilityError(QStringLiteral("Not enough memory for a %1 x %2 picture.")
                                    .arg(size.width())
                                    .arg(size.height()));
    }
    return target.bits();
}

} // namespace quillane
