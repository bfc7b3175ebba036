#include "platform/pixels/ImageBufferPool.h"

#include "platform/core/FacilityError.h"

#include <algorithm>

namespace quillane {

ImageBufferPool::ImageBufferPool(int slotCount) {
    m_slots.resize(std::max(slotCount, 1));
}

QImage& ImageBufferPool::acquire(QSize size, QImage::Format format) {
    if (size.isEmpty()) {
        m_empty = QImage();
        return m_empty;
    }
    auto fits = [&](const QImage& slot) {
        return !slot.isNull() && slot.isDetached() && slot.size() == size &&
               slot.format() == format;
    };
    auto found = std::find_if(m_slots.begin(), m_slots.end(), fits);
    if (found != m_slots.end())
        return *found;
    // No buffer fits: renew an empty slot if there is one, else one whose buffer does not fit
    // (its memory goes back), else let go of a shared one (its other holders keep it).
    auto renew = std::find_if(m_slots.begin(), m_slots.end(),
                              [](const QImage& slot) { return slot.isNull(); });
    if (renew == m_slots.end())
        renew = std::find_if(m_slots.begin(), m_slots.end(),
                             [](const QImage& slot) { return slot.isDetached(); });
    if (renew == m_slots.end())
        renew = m_slots.begin() + (m_nextShared++ % m_slots.size());
    *renew = QImage();
    *renew = QImage(size, format);
    if (renew->isNull())
        throw FacilityError(QStringLiteral("Not enough memory for a %1 x %2 picture.")
                                .arg(size.width())
                                .arg(size.height()));
    return *renew;
}

void ImageBufferPool::clear() {
    for (QImage& slot : m_slots)
        slot = QImage();
}

} // namespace quillane
