#include "editing/PictureFileCache.h"

namespace quillane {

QImage PictureFileCache::read(const QString& path) {
    const FileStamp stamp = FileStamp::of(path);
    if (stamp.size >= 0 && stamp == m_stamp && !m_image.isNull())
        return m_image;
    m_stamp = {};
    m_image = QImage();
    QImage image;
    if (auto ahead = m_prefetcher.take(path);
        ahead && stamp.size >= 0 && ahead->stamp == stamp && !ahead->picture.isNull()) {
        image = ahead->picture;
        ++m_prefetched;
    } else {
        image = m_loader.load(path); // also for a failed prefetch: this reports the failure
    }
    ++m_decodes;
    m_stamp = stamp;
    m_image = image;
    return image;
}

void PictureFileCache::prefetch(const QString& path) {
    if (FileStamp::of(path) == m_stamp && !m_image.isNull())
        return; // already at hand
    m_prefetcher.request(path);
}

} // namespace quillane
