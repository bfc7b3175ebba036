/*
 * Opens pictures by a folder step, a drop or a command-line name. Each time it forgets the
 * folder's list first, then asks the host to decode ahead the picture one more step the same way.
 * browse remembers a picture that failed to open, so that the same step from the same shown
 * picture goes on past it. While held, the ahead request is stored in m_held, and releaseAhead
 * replays the latest one.
 */
#include "desktop/PictureBrowser.h"
#include "platform/core/FacilityError.h"
#include "platform/pictureio/PictureFormats.h"

#include <QFileInfo>
#include <utility>

namespace quillane {

using Step = FolderPictures::Step;

bool PictureBrowser::browse(Step step) {
    m_folder.forget();
    const QString shown = m_host.shownPicture();
    // The step continues from the failed picture only when it is the same step from the same shown
    // picture. Any other step starts again from the shown picture.
    const bool pastFailure =
        !m_failed.isEmpty() && step == m_failedStep && shown == m_shownAtFailure;
    const QString target = m_folder.neighbour(pastFailure ? m_failed : shown, step);
    // Cleared before the open, so a failure is remembered for one step only, unless this open
    // fails too.
    m_failed.clear();
    if (target.isEmpty())
        return false;
    try {
        m_host.openPicture(target);
    } catch (...) {
        // The error is rethrown once the failure is recorded.
        m_failed = target;
        m_failedStep = step;
        m_shownAtFailure = shown;
        throw;
    }
    // The way the user is going: after the first picture the next one, after the last the
    // one before.
    const Step direction = step == Step::First  ? Step::Next
                           : step == Step::Last ? Step::Previous
                                                : step;
    prepareAfter(target, direction);
    return true;
}

void PictureBrowser::openDropped(const QList<QUrl>& urls) {
    if (urls.isEmpty())
        return;
    const QUrl& url = urls.first();
    const QString name = url.isLocalFile() ? url.toLocalFile() : url.toDisplayString();
    if (!url.isLocalFile() || !isReadableExtension(pictureFileExtension(name)))
        throw FacilityError(loadErrorMessage(name));
    openNamed(name);
}

void PictureBrowser::openNamed(const QString& path) {
    m_folder.forget();
    const QString full = QFileInfo(path).absoluteFilePath();
    m_host.openPicture(full);
    prepareAfter(full, Step::Next);
}

void PictureBrowser::openedByCommand(const QString& path) {
    m_folder.forget();
    prepareAfter(QFileInfo(path).absoluteFilePath(), Step::Next);
}

void PictureBrowser::releaseAhead() {
    m_holding = false;
    // std::exchange empties m_held, so a second release asks for nothing.
    if (const std::optional<Ahead> held = std::exchange(m_held, std::nullopt))
        prepareAfter(held->shown, held->direction);
}

void PictureBrowser::prepareAfter(const QString& shown, Step direction) {
    if (m_holding) {
        m_held = Ahead{shown, direction};
        return;
    }
    const QString ahead = m_folder.neighbour(shown, direction);
    if (!ahead.isEmpty())
        m_host.preparePicture(ahead);
}

} // namespace quillane
