/*
 * Holds either a mapping of a non-empty QFile, unmapped in the destructor through that same file,
 * or a readAll() copy; data() points into whichever one is held.
 */
#include "platform/pictureio/EncodedBytes.h"

#include <QFile>

namespace quillane {

EncodedBytes::EncodedBytes(QIODevice& device) {
    if (auto* file = qobject_cast<QFile*>(&device); file && file->size() > 0) {
        if (uchar* mapped = file->map(0, file->size())) {
            m_file = file;
            m_mapped = mapped;
            m_data = mapped;
            m_size = std::size_t(file->size());
            return;
        }
    }
    m_read = device.readAll();
    m_data = reinterpret_cast<const uchar*>(m_read.constData());
    m_size = std::size_t(m_read.size());
}

EncodedBytes::~EncodedBytes() {
    if (m_mapped)
        m_file->unmap(m_mapped);
}

} // namespace quillane
