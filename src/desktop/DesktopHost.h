#pragma once

#include <QString>

namespace quillane {

class PictureSession;

// What the desktop features need from the main window.
class DesktopHost {
public:
    virtual ~DesktopHost() = default;
    // Full path of the picture now shown (empty when none).
    virtual QString shownPicture() const = 0;
    // Shows a picture file as the Open command does once its dialog has answered (caption,
    // thumbnail, history). A file that cannot be read as a picture throws the load error
    // before anything changes.
    virtual void openPicture(const QString& path) = 0;
    // Decodes a picture ahead, for an openPicture() that is likely to follow.
    virtual void preparePicture(const QString& path) = 0;
    // The shown picture's copies and metadata.
    virtual PictureSession& session() = 0;
};

} // namespace quillane
