/*
 * Serves a picture copy's pixels: Bitmap() waits once for a pending picture and keeps its result;
 * pauseWork() cancels its making without dropping it.
 */
#include "editing/PictureCopy.h"

namespace quillane {

PictureCopy::PictureCopy(std::shared_ptr<PendingPicture> pending, const QImage& preview,
                         QRect previewRegion, const QImage& fallback, Preview kind)
    : m_bitmap(fallback), m_pending(std::move(pending)), m_preview(preview),
      m_previewRegion(previewRegion), m_previewKind(kind) {}

const QImage& PictureCopy::Bitmap() const {
    if (m_pending) {
        // Cleared before the wait, so a throwing wait leaves no pending handle and the fallback
        // stays.
        const std::shared_ptr<PendingPicture> pending = std::move(m_pending);
        m_pending.reset();
        m_preview = QImage();
        m_bitmap = pending->wait(); // on a failure the fallback stays
    }
    return m_bitmap;
}

void PictureCopy::pauseWork() const {
    if (m_pending)
        m_pending->cancel();
}

} // namespace quillane
