/*
 * Appends pictures' rows to one temporary file, opened on the first put, and reads them back by
 * the slot each put returns; m_end marks where the next picture goes. A failed open is remembered,
 * and every later put returns a default slot.
 */
#include "platform/pixels/SpilledImages.h"

#include <QDir>

namespace quillane {

SpilledImages::SpilledImages() = default;
SpilledImages::~SpilledImages() = default;

SpilledImages::Slot SpilledImages::put(const QImage& image) {
    if (image.isNull() || m_failed)
        return {};
    if (!m_file) {
        m_file = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                                  QStringLiteral("/quillane-pictures-XXXXXX"));
        if (!m_file->open()) {
            m_failed = true;
            m_file.reset();
            return {};
        }
    }
    // Rows as a new picture of the size lays them out, whatever the stride of this one.
    const qsizetype rowBytes = ((qsizetype(image.width()) * image.depth() + 31) >> 5) << 2;
    if (!m_file->seek(m_end))
        return {};
    for (int y = 0; y < image.height(); ++y) {
        if (m_file->write(reinterpret_cast<const char*>(image.constScanLine(y)), rowBytes) !=
            rowBytes) {
            m_file->resize(m_end); // a partial write is not a slot
            return {};
        }
    }
    Slot slot{m_end, image.size(), image.format(), image.colorSpace()};
    m_end += rowBytes * image.height();
    return slot;
}

QImage SpilledImages::get(const Slot& slot) const {
    if (!slot.isValid() || !m_file || !m_file->seek(slot.offset))
        return {};
    QImage image(slot.size, slot.format);
    if (image.isNull())
        return {};
    const qsizetype bytes = image.sizeInBytes();
    // One read fills the whole picture, since a new picture's rows are laid out as put wrote them.
    if (m_file->read(reinterpret_cast<char*>(image.bits()), bytes) != bytes)
        return {};
    image.setColorSpace(slot.colorSpace);
    return image;
}

} // namespace quillane
