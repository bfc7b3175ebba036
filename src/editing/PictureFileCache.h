#pragma once

#include "platform/pictureio/PictureLoader.h"
#include "platform/pictureio/PicturePrefetcher.h"

#include <QImage>
#include <QString>

namespace quillane {

// Reads picture files through the loader, decoding each file once: reading the same
// unchanged file again (same path, size and modification times) returns the last decode.
// A picture asked for ahead with prefetch() is decoded meanwhile in the background and
// taken from there when it is read, unless its file changed since.
class PictureFileCache {
public:
    explicit PictureFileCache(PictureLoader& loader) : m_loader(loader) {}
    QImage read(const QString& path); // throws FacilityError
    void prefetch(const QString& path);
    int decodeCount() const { return m_decodes; }
    int prefetchedCount() const { return m_prefetched; }             // reads served by a prefetch
    int decodedAheadCount() const { return m_prefetcher.decodes(); } // prefetches finished

private:
    PictureLoader& m_loader;
    PicturePrefetcher m_prefetcher{m_loader.pixelBudget()};
    FileStamp m_stamp;
    QImage m_image;
    int m_decodes = 0;
    int m_prefetched = 0;
};

} // namespace quillane
