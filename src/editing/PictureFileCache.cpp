#include "editing/PictureFileCache.h"

#include <QFileInfo>

namespace quillane {

PictureFileCache::Stamp PictureFileCache::stampOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return {path, -1, {}, {}};
    return {path, info.size(), info.lastModified(), info.metadataChangeTime()};
}

QImage PictureFileCache::read(const QString& path) {
    const Stamp stamp = stampOf(path);
    if (stamp.size >= 0 && stamp == m_stamp && !m_image.isNull())
        return m_image;
    m_stamp = {};
    m_image = QImage();
    QImage image = m_loader.load(path);
    ++m_decodes;
    m_stamp = stamp;
    m_image = image;
    return image;
}

} // namespace quillane
