#pragma once

#include "editing/PictureCopy.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

namespace quillane {

// Where the working picture is shown. The picture session tells it every new working
// picture, and asks it how much of a picture it would show, so that a slider step on a large
// picture can show a preview at once and make the exact picture behind.
class WorkingView {
public:
    // The part of a picture of `size` that the view shows and the pixels it takes on screen.
    struct PreviewArea {
        QRect region; // in the picture's pixels
        QSize pixels; // the preview's size
    };
    // None when a preview would spare nothing (the view is hidden, or shows the picture at
    // about its own resolution or larger).
    virtual std::optional<PreviewArea> previewArea(QSize size) const = 0;
    virtual void showWorking(const PictureCopy& picture) = 0;
    // A picture of a live stream (a camera frame), drawn quickly until the stream stops.
    virtual void showLive(const QImage& frame) = 0;
    // The working picture just shown is the first frame of the animation in `path`: the view
    // may play it, for display only, until the next working picture comes.
    virtual void playAnimation(const QString& path) { Q_UNUSED(path); }

protected:
    ~WorkingView() = default;
};

} // namespace quillane
