#pragma once

#include "editing/PictureCopy.h"
#include "platform/pictureio/PictureLoader.h"
#include "platform/pictureio/PicturePrefetcher.h"

#include <QImage>
#include <QString>

namespace quillane {

// Reads picture files through the loader, decoding each file once: reading the same
// unchanged file again (same path, size and modification times) returns the last decode.
// A picture asked for ahead with prefetch() is decoded meanwhile in the background and
// taken from there when it is read, unless its file changed since.
//
// A picture opened for showing may come first as a draft reduced to the view's size (a JPEG
// decoded at an eighth of its size, say), its exact pixels made in the background: whoever
// reads them waits for them, so nobody sees anything but the exact picture.
class PictureFileCache {
public:
    explicit PictureFileCache(PictureLoader& loader) : m_loader(loader) {}
    // Throws FacilityError. `metadata`, when given, gets the file's metadata.
    QImage read(const QString& path, PictureMetadata* metadata = nullptr);
    // The picture of `path` to show in a view whose whole-picture area is `cover` device
    // pixels (none: decoded whole now). Throws FacilityError as read() does. `page` picks the
    // picture of a file of several pages (a TIFF), counted from 0.
    PictureCopy open(const QString& path, QSize cover, PictureMetadata* metadata = nullptr,
                     int page = 0);
    // Asks for `path` to be decoded ahead unless it is asked for already or at hand (the
    // picture just read is Ready); tells whether open(path) would now be served without a
    // decode, or would only report a failed one. Ahead of a view (after an open() with a
    // cover), a large picture is decoded only as far as that view needs: a draft, whose exact
    // pixels are decoded once it is opened. Memory then holds one large picture, not two.
    PrefetchState prefetch(const QString& path);
    // Until released, no picture is decoded in the background (nor its helper started) unless
    // somebody waits for it: the first paint at start-up comes first.
    void holdBackground() { m_prefetcher.hold(); }
    void releaseBackground() { m_prefetcher.release(); }

    int decodeCount() const { return m_decodes; }
    int prefetchedCount() const { return m_prefetched; }             // reads served by a prefetch
    int decodedAheadCount() const { return m_prefetcher.decodes(); } // prefetches finished

private:
    // The decoded picture, or none, that the file at hand gives at once.
    // A draft (smaller than `fullSize`) only when `drafts` are welcome.
    std::optional<QImage> fromPrefetch(const QString& path, const FileStamp& stamp,
                                       PictureMetadata& metadata, QSize& fullSize, bool drafts);
    void keep(const FileStamp& stamp, const PictureCopy& picture, const PictureMetadata& metadata,
              int page = 0);
    // The metadata of the file at hand, to `into` when given.
    void tell(PictureMetadata* into) const;

    PictureLoader& m_loader;
    PicturePrefetcher m_prefetcher{m_loader.pixelBudget()};
    FileStamp m_stamp;
    PictureCopy m_picture;
    PictureMetadata m_metadata;
    int m_page = 0; // of the file at hand
    QSize m_cover;  // of the view the last picture was opened for
    int m_decodes = 0;
    int m_prefetched = 0;
};

} // namespace quillane
