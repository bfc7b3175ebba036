#pragma once

#include "editing/SlideshowSettings.h"
#include "platform/pictureio/PicturePrefetcher.h"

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
    // Shows a picture file again as loading it does (copies, sliders, caption), without the
    // Open command's history: for another page of the file shown.
    virtual void showPicture(const QString& path) = 0;
    // Decodes a picture ahead, for an openPicture() that is likely to follow, unless it is
    // asked for already or at hand; tells how far it has come. An openPicture() of a Ready
    // picture waits for no decode.
    virtual PrefetchState preparePicture(const QString& path) = 0;
    virtual SlideshowSettings slideshowSettings() const = 0;
    // The shown picture's copies and metadata.
    virtual PictureSession& session() = 0;
};

} // namespace quillane
