#pragma once

#include <QSize>

namespace quillane {

class CropEffect;
class CropFrame;
class Ui;

// What the crop window needs from the main window.
class CropHost {
public:
    virtual Ui& ui() const = 0;
    // The working picture's size in pixels; 0 x 0 when there is none.
    virtual QSize pictureSize() const = 0;
    // The half-transparent frame over the picture view, and the view's crop effect.
    virtual CropFrame& cropFrame() = 0;
    virtual CropEffect& cropEffect() = 0;
    virtual void repaintPicture() = 0;
    // Opens the help window at the crop topic, or shows the one that is open.
    virtual void showCropHelp() = 0;

protected:
    ~CropHost() = default;
};

} // namespace quillane
