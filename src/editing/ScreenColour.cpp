#include "editing/ScreenColour.h"

#include "platform/pictureio/ColourConversion.h"
#include "platform/pixels/RecycledImage.h"
#include "platform/pixels/RowBands.h"

#include <QColorSpace>
#include <QColorTransform>
#include <algorithm>
#include <cstring>

namespace quillane {

namespace {

// Rows converted at a time: small enough to stay in the caches between the copy and the
// conversion, and below the size at which Qt would hand the rows to threads of its own.
int rowsPerStretch(int width) {
    return std::max(1, (1 << 15) / std::max(1, width));
}

} // namespace

QImage ScreenColour::forScreen(const QImage& picture) {
    if (picture.isNull() || isSrgb(picture.colorSpace()))
        return picture;
    ++m_conversions;
    // The program's own formats (opaque pictures are 0xffRRGGBB in both) go through the
    // reused buffer; any other is converted whole.
    if (picture.format() != QImage::Format_ARGB32_Premultiplied &&
        picture.format() != QImage::Format_RGB32)
        return convertedToSrgb(picture);

    if (m_buffer.size() != picture.size() || !m_buffer.isDetached()) {
        m_buffer = QImage(); // the old buffer goes back first, so that both never exist at once
        m_buffer = recycledImage(picture.size());
        if (m_buffer.isNull())
            return convertedToSrgb(picture);
    }
    if (picture.colorSpace() != m_space) {
        m_space = picture.colorSpace();
        m_rows = SrgbRowTransform::derive(m_space);
    }
    const QColorTransform toSrgb = m_space.transformationToColorSpace(QColorSpace::SRgb);
    const SrgbRowTransform* const fast = m_rows.get();
    const int width = picture.width();
    const qsizetype rowBytes = qsizetype(width) * 4;
    uchar* const target = m_buffer.bits();
    const qsizetype stride = m_buffer.bytesPerLine();
    const int stretch = rowsPerStretch(width);
    forEachRowBand(picture.height(), width, [&](int first, int end) {
        for (int top = first; top < end; top += stretch) {
            const int rows = std::min(stretch, end - top);
            quint32 alpha = 0xff000000u;
            for (int y = top; y < top + rows; ++y) {
                const auto* from = reinterpret_cast<const quint32*>(picture.constScanLine(y));
                for (int x = 0; x < width; ++x)
                    alpha &= from[x];
            }
            if (fast && alpha == 0xff000000u) { // photos: straight from the picture, in one pass
                for (int y = top; y < top + rows; ++y)
                    fast->convert(reinterpret_cast<const quint32*>(picture.constScanLine(y)),
                                  reinterpret_cast<quint32*>(target + y * stride), width);
                continue;
            }
            for (int y = top; y < top + rows; ++y)
                std::memcpy(target + y * stride, picture.constScanLine(y), std::size_t(rowBytes));
            // A view of these rows of our own buffer: converted in place, nothing copied.
            // Opaque rows go as RGB32, which spares Qt undoing and redoing the
            // premultiplication.
            QImage part(target + top * stride, width, rows, stride,
                        alpha == 0xff000000u ? QImage::Format_RGB32
                                             : QImage::Format_ARGB32_Premultiplied);
            part.applyColorTransform(toSrgb);
        }
    });
    m_buffer.setColorSpace(QColorSpace::SRgb);
    return m_buffer;
}

} // namespace quillane
