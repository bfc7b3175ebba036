/*
 * Moves pictures between the session's copies: each change of the working picture passes through
 * setWorking(), which tells the view, then pauses the old picture's making before replacing it.
 * Opening sets every copy; slider steps rebuild the working picture from the committed copy;
 * commit and flip write the committed copy, and the mirror follows the working picture after each
 * step.
 */
#include "editing/PictureSession.h"
#include "editing/PictureFileCache.h"
#include "platform/pictureio/PictureWriter.h"

#include "platform/pixels/Flip.h"

#include <QColorSpace>

namespace quillane {

PictureSession::PictureSession(WorkingView* view) : m_view(view) {}

void PictureSession::setWorking(const PictureCopy& picture) {
    if (m_view)
        m_view->showWorking(picture);
    Image1.pauseWork(); // a picture being made for the old working picture is not wanted
    Image1 = picture;
}

void PictureSession::open(const PictureCopy& picture, const QString& path,
                          const PictureMetadata& metadata) {
    setWorking(picture);
    Image2 = picture;
    m_mirrorTag = path;
    Image3 = picture;
    Image4 = picture;
    m_metadata = m_loadedMetadata = metadata;
    if (m_view && metadata.frameCount > 1)
        m_view->playAnimation(path);
}

void PictureSession::open(PictureFileCache& files, const QString& path, QSize cover) {
    PictureMetadata metadata;
    // The page is reset before files.open() runs, so it is used up even when that call throws.
    const PictureCopy picture = files.open(path, cover, &metadata, std::exchange(m_nextPage, 0));
    open(picture, path, metadata);
}

void PictureSession::save(const QString& path, const SaveQualities& qualities) const {
    writePictureFile(Image1.Bitmap(), path, qualities, m_metadata);
}

void PictureSession::step(SliderKind kind, float value) {
    const Adjustment adjustment = Adjustment::forSlider(kind, value);
    // The mirror follows the working picture however the step ends.
    try {
        if (kind != SliderKind::Rotation) {
            stepFrom(adjustment, Image3.Bitmap());
        } else {
            // A committed copy with a height replaces the working picture first, so rotation
            // starts from it; with none (say a camera frame alone), it turns the working picture
            // further.
            if (Image3.size().height() != 0)
                setWorking(Image3);
            stepFrom(adjustment, Image1.Bitmap());
        }
    } catch (...) {
        Image2 = Image1;
        throw;
    }
    Image2 = Image1;
}

// An empty input (nothing committed yet) leaves the working picture as it is.
void PictureSession::stepFrom(const Adjustment& adjustment, const QImage& input) {
    if (!input.isNull())
        setWorking(m_steps.step(adjustment, input, Image1, m_view));
}

void PictureSession::commit() {
    // Waits for a pending working picture, so the committed copy never holds a pending one.
    Image3 = Image1.Bitmap();
}

void PictureSession::flip() {
    // Bitmap() waits for a pending picture, so the flip mirrors the exact pixels, not a draft.
    const QImage source = Image1.Bitmap();
    // The flipped pixels go into a buffer from the pool of the source's size; the colour space is
    // then copied from the source.
    QImage& flipped = m_buffers.acquire(source.size());
    flipHorizontalInto(source, flipped);
    flipped.setColorSpace(source.colorSpace());
    setWorking(flipped);
    Image2 = flipped;
    Image3 = flipped;
}

void PictureSession::revert() {
    setWorking(Image3);
}

void PictureSession::undo() {
    setWorking(Image4);
    m_metadata = m_loadedMetadata;
}

void PictureSession::showThumbnailPicture(const QImage& picture, const PictureMetadata& metadata) {
    setWorking(picture);
    Image2 = picture;
    m_metadata = metadata;
}

void PictureSession::showThumbnailPicture(PictureFileCache& files, const QString& path) {
    PictureMetadata metadata;
    const QImage picture = files.read(path, &metadata);
    showThumbnailPicture(picture, metadata);
}

void PictureSession::replaceWorking(const PictureCopy& picture) {
    setWorking(picture);
    m_metadata = {};
}

void PictureSession::showLiveFrame(const QImage& frame) {
    m_metadata = {};
    if (m_view)
        m_view->showLive(frame);
    // The same steps as setWorking() but with showLive() in place of showWorking(), so the view
    // scales the frame quickly.
    Image1.pauseWork();
    Image1 = frame;
}

} // namespace quillane
