#pragma once

#include "desktop/DesktopHost.h"
#include "desktop/FolderPictures.h"

#include <QList>
#include <QUrl>
#include <optional>

namespace quillane {

// Opens pictures the ways a desktop offers besides the Open command: by a step through the
// shown picture's folder, by a dropped file, by a name on the command line. Each then asks
// for the picture that the next step in the same direction would show, so that it is
// decoded while the user looks at this one.
class PictureBrowser {
public:
    explicit PictureBrowser(DesktopHost& host) : m_host(host) {}

    // Shows the picture that `step` leads to; false (and nothing done) at either end. A
    // picture that does not open gives its load error; the next step the same way then goes
    // on from it, so that a damaged file is passed, not met again at every key press.
    bool browse(FolderPictures::Step step);
    // Opens the first dropped item when it is a local picture file; anything else gives the
    // load error with its name, and nothing changes.
    void openDropped(const QList<QUrl>& urls);
    // Opens a file named on the command line (relative to the working folder).
    void openNamed(const QString& path);
    // After the Open command has shown `path`: the next picture of its folder is decoded
    // ahead, as after a step.
    void openedByCommand(const QString& path);

    // While held, nothing is asked for ahead (not even the folder read for it): the first
    // picture gets the machine to itself until it is on screen. Releasing asks for what the
    // last picture shown would have asked for.
    void holdAhead() { m_holding = true; }
    void releaseAhead();

    FolderPictures& folder() { return m_folder; }

private:
    void prepareAfter(const QString& shown, FolderPictures::Step direction);

    struct Ahead {
        QString shown;
        FolderPictures::Step direction = FolderPictures::Step::Next;
    };
    bool m_holding = false;
    std::optional<Ahead> m_held;

    DesktopHost& m_host;
    FolderPictures m_folder;
    // The picture that failed to open, the step that led to it, and the picture shown then.
    QString m_failed;
    FolderPictures::Step m_failedStep = FolderPictures::Step::Next;
    QString m_shownAtFailure;
};

} // namespace quillane
