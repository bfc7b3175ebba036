#include "editing/PictureFileCache.h"

#include <memory>

namespace quillane {

std::optional<QImage> PictureFileCache::fromPrefetch(const QString& path, const FileStamp& stamp,
                                                     PictureMetadata& metadata, QSize& fullSize,
                                                     bool drafts) {
    auto ahead = m_prefetcher.take(path);
    if (!ahead || stamp.size < 0 || ahead->stamp != stamp || ahead->picture.isNull())
        return std::nullopt; // a failed prefetch too: decoding again reports the failure
    if (!drafts && ahead->picture.size() != ahead->fullSize)
        return std::nullopt;
    ++m_prefetched;
    metadata = ahead->metadata;
    fullSize = ahead->fullSize;
    return ahead->picture;
}

void PictureFileCache::keep(const FileStamp& stamp, const PictureCopy& picture,
                            const PictureMetadata& metadata, int page) {
    ++m_decodes;
    m_page = page;
    m_stamp = stamp;
    m_picture = picture;
    m_metadata = metadata;
}

void PictureFileCache::tell(PictureMetadata* into) const {
    if (into)
        *into = m_metadata;
}

QImage PictureFileCache::read(const QString& path, PictureMetadata* metadata) {
    const FileStamp stamp = FileStamp::of(path);
    if (stamp.size >= 0 && stamp == m_stamp && m_page == 0 && !m_picture.isNull()) {
        tell(metadata);
        return m_picture.Bitmap(); // waits for the exact pixels of a picture opened as a draft
    }
    m_stamp = {};
    m_picture = PictureCopy();
    PictureMetadata read;
    QSize fullSize;
    std::optional<QImage> image = fromPrefetch(path, stamp, read, fullSize, false);
    if (!image)
        image = m_loader.load(path, &read);
    keep(stamp, *image, read);
    tell(metadata);
    return *image;
}

PictureCopy PictureFileCache::open(const QString& path, QSize cover, PictureMetadata* metadata,
                                   int page) {
    const FileStamp stamp = FileStamp::of(path);
    if (stamp.size >= 0 && stamp == m_stamp && m_page == page && !m_picture.isNull()) {
        tell(metadata);
        return m_picture;
    }
    if (page != 0) { // a later page: never asked for ahead, and decoded whole
        m_stamp = {};
        m_picture = PictureCopy();
        PictureMetadata read;
        const QImage picture = m_loader.loadPage(path, page, &read);
        keep(stamp, picture, read, page);
        tell(metadata);
        return picture;
    }
    if (cover.isEmpty())
        return read(path, metadata);
    m_cover = cover;
    m_stamp = {};
    m_picture = PictureCopy();
    PictureMetadata read;
    QSize fullSize;
    std::optional<QImage> ahead = fromPrefetch(path, stamp, read, fullSize, true);
    const QImage draft = ahead ? *ahead : m_loader.loadReduced(path, cover, fullSize, &read);
    if (draft.size() == fullSize) { // it came whole
        keep(stamp, draft, read);
        tell(metadata);
        return draft;
    }
    // The whole picture is decoded on the prefetcher's thread; a reader that comes first
    // waits for it there. The view hears of it through the pending picture.
    auto job = std::make_shared<PicturePrefetcher::Job>(path);
    auto pending = std::make_shared<PendingPicture>(fullSize, [job] { return job->wait(); });
    // wait(), not runIfQueued(): a pause asked for by a newer working picture must not keep
    // the view from hearing of it, and it costs nothing now.
    job->setWhenDone([weak = std::weak_ptr<PendingPicture>(pending)] {
        if (const auto picture = weak.lock()) {
            try {
                picture->wait();
            } catch (...) { // for the reader to hear of
            }
        }
    });
    m_prefetcher.finish(job);
    keep(stamp,
         PictureCopy(pending, draft, QRect(QPoint(0, 0), fullSize), QImage(),
                     PictureCopy::Preview::Draft),
         read);
    tell(metadata);
    return m_picture;
}

PrefetchState PictureFileCache::prefetch(const QString& path) {
    if (FileStamp::of(path) == m_stamp && m_page == 0 && !m_picture.isNull())
        return PrefetchState::Ready;     // already at hand
    m_prefetcher.request(path, m_cover); // nothing new while it is under way or done
    return m_prefetcher.state(path);
}

} // namespace quillane
