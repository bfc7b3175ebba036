#pragma once

#include "editing/Adjustment.h"
#include "editing/PictureCopy.h"
#include "editing/SliderPipeline.h"
#include "editing/WorkingView.h"
#include "platform/pictureio/PictureMetadata.h"
#include "platform/pictureio/SaveQuality.h"
#include "platform/pixels/ImageBufferPool.h"

#include <QImage>
#include <QString>
#include <array>
#include <utility>

namespace quillane {

class PictureFileCache;

// The picture being viewed and edited: its copies and the rules that move pixels between
// them. Every copy is a value with its colour space; no copy is a widget.
//
// - The working picture is what the view shows, what Save writes and Send sends.
// - A slider step recomputes the working picture from the committed copy, so the steps of
//   one visit to a slider do not add up; the rotation slider starts from the working
//   picture while nothing is committed (say a camera frame), and so turns it further.
// - A commit (the slider losing the focus) makes the working picture the committed copy;
//   Flip mirrors the working picture, uncommitted steps included, and commits it.
// - Undo shows the picture as last read from its file and leaves the committed copy, so the
//   next step brings the committed edits back.
// - A camera frame, a received picture or the command-line picture replaces the working
//   picture only; the next step starts again from the committed copy.
// The display effects are the view's: they never reach these pixels.
class PictureSession {
public:
    // `view`, when given, is told every new working picture; it must outlive the session.
    explicit PictureSession(WorkingView* view = nullptr);
    void setView(WorkingView* view) { m_view = view; }

    const PictureCopy& working() const { return Image1; }
    const PictureCopy& mirror() const { return Image2; }
    const QString& mirrorTag() const { return m_mirrorTag; } // the path the mirror was read from
    // These wait for a picture opened as a draft to be made whole.
    const QImage& committed() const { return Image3.Bitmap(); }
    const QImage& asLoaded() const { return Image4.Bitmap(); }

    // A picture just read from the file at `path`: every copy becomes it (one still being
    // made shares its making).
    void open(const PictureCopy& picture, const QString& path,
              const PictureMetadata& metadata = {});
    // The same, read through `files` for a view whose whole-picture area is `cover`; throws
    // FacilityError with nothing changed.
    void open(PictureFileCache& files, const QString& path, QSize cover);
    // The next open() through a file cache reads page `page` (counted from 0) of a file of
    // several pages instead of the first: that page is then the picture as loaded. Once.
    void openPageNext(int page) { m_nextPage = page; }
    // One step of a slider at `value`. Without a picture to start from nothing changes.
    void step(SliderKind kind, float value);
    void commit();
    void flip();
    // Drops what was not committed: the working picture becomes the committed copy again.
    void revert();
    // The working picture becomes the as-loaded copy; the committed copy stays.
    void undo();

    // Writes the working picture to `path` in the format of its extension, at the quality
    // chosen for that format, with the metadata of the file it came from; throws
    // FacilityError.
    void save(const QString& path, const SaveQualities& qualities) const;
    // The metadata of the file the working picture came from: the opened file's, a
    // thumbnail's, none for a camera frame or a received picture; Undo brings the opened
    // file's back with its picture.
    const PictureMetadata& metadata() const { return m_metadata; }

    // The picture of a thumbnail's file: the working picture and the mirror, nothing else.
    void showThumbnailPicture(const QImage& picture, const PictureMetadata& metadata = {});
    void showThumbnailPicture(PictureFileCache& files, const QString& path);
    // A received picture or the command-line picture: the working picture only.
    void replaceWorking(const PictureCopy& picture);
    // A camera frame: the working picture only, drawn quickly while frames keep coming.
    void showLiveFrame(const QImage& frame);

    // The slider positions a reset sets, in the order it sets them.
    static constexpr std::array<std::pair<SliderKind, float>, 5> kSliderResets{
        {{SliderKind::Contrast, 1.f},
         {SliderKind::Brightness, 0.f},
         {SliderKind::Blur, 0.03f},
         {SliderKind::Rotation, 0.f},
         {SliderKind::Hue, 0.f}}};

    SliderPipeline& pipeline() { return m_steps; }

private:
    void setWorking(const PictureCopy& picture);
    void stepFrom(const Adjustment& adjustment, const QImage& input);

    WorkingView* m_view;
    PictureCopy Image1; // the working picture, shown
    PictureCopy Image2; // the mirror: follows the working picture; nothing reads it
    PictureCopy Image3; // the committed copy: what slider steps start from
    PictureCopy Image4; // the as-loaded copy: what Undo shows
    QString m_mirrorTag;
    PictureMetadata m_metadata;       // of the working picture's file
    PictureMetadata m_loadedMetadata; // of the as-loaded copy's
    int m_nextPage = 0;
    ImageBufferPool m_buffers; // flips write here, not into fresh memory
    SliderPipeline m_steps;    // last: its worker stops before the copies go
};

} // namespace quillane
