#pragma once

#include "desktop/DesktopHost.h"
#include "editing/PictureSession.h"
#include "platform/core/FacilityError.h"
#include "platform/pictureio/PictureFormats.h"

#include <QStringList>

namespace quillane::test {

// A main window for the desktop's classes without a window: it records the pictures opened and
// those asked for ahead; a picture named in `damaged` gives the load error and is not shown.
class FakeDesktopHost : public DesktopHost {
public:
    QString shown;
    QStringList opened;
    QStringList prepared;
    QStringList damaged;
    SlideshowSettings settings;
    PictureSession pictures;

    QString shownPicture() const override { return shown; }
    void openPicture(const QString& path) override {
        if (damaged.contains(path))
            throw FacilityError(loadErrorMessage(path));
        opened << path;
        shown = path;
    }
    void showPicture(const QString&) override {} // pages are tested with the window
    PrefetchState preparePicture(const QString& path) override {
        prepared << path;
        return PrefetchState::Pending;
    }
    SlideshowSettings slideshowSettings() const override { return settings; }
    PictureSession& session() override { return pictures; }
};

} // namespace quillane::test
