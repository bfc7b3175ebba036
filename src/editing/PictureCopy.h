#pragma once

#include "editing/PendingPicture.h"

#include <QImage>
#include <QRect>
#include <memory>

namespace quillane {

// One copy of the picture, by value: its pixels with their colour space (QImage shares them
// until one side writes), or a picture still being made on other threads together with the
// preview that a view draws meanwhile. Bitmap() is the only way to the pixels and it waits
// for a picture being made, so a reader never sees anything but the exact latest picture.
class PictureCopy {
public:
    PictureCopy() = default;
    PictureCopy(const QImage& bitmap) : m_bitmap(bitmap) {} // NOLINT: a picture is a copy
    // How a preview relates to the picture being made: a reduction of the exact picture
    // may be kept on screen once it is made; a draft (say, decoded roughly at a smaller
    // size) gives way to it.
    enum class Preview { Reduction, Draft };
    // A picture being made. `preview` stands for the part `previewRegion` of it (in its
    // pixels); `fallback` is what remains when making it fails.
    PictureCopy(std::shared_ptr<PendingPicture> pending, const QImage& preview, QRect previewRegion,
                const QImage& fallback, Preview kind = Preview::Reduction);

    // The picture, waiting for it first when it is still being made; a failure to make it
    // is thrown, and the copy keeps its fallback.
    const QImage& Bitmap() const;
    // The size, known without waiting.
    QSize size() const { return m_pending ? m_pending->size() : m_bitmap.size(); }
    bool isNull() const { return !m_pending && m_bitmap.isNull(); }

    bool isPending() const { return bool(m_pending); }
    const std::shared_ptr<PendingPicture>& pending() const { return m_pending; }
    const QImage& preview() const { return m_preview; }
    QRect previewRegion() const { return m_previewRegion; }
    Preview previewKind() const { return m_previewKind; }
    // What to make a thumbnail from: a draft while the picture is being made (plenty for a
    // thumbnail, and at hand), else the picture.
    const QImage& forThumbnail() const {
        return m_pending && m_previewKind == Preview::Draft ? m_preview : Bitmap();
    }
    // The pixels at hand without waiting: the picture, or while one is being made, its fallback.
    const QImage& settled() const { return m_bitmap; }

    // Lets the making of a pending picture stop for now, when a newer one takes its place;
    // a reader still gets it (made then).
    void pauseWork() const;

private:
    mutable QImage m_bitmap;
    mutable std::shared_ptr<PendingPicture> m_pending;
    mutable QImage m_preview;
    QRect m_previewRegion;
    Preview m_previewKind = Preview::Reduction;
};

} // namespace quillane
