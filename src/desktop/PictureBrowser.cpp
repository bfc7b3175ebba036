#include "desktop/PictureBrowser.h"
#include "platform/core/FacilityError.h"
#include "platform/pictureio/PictureFormats.h"

#include <QFileInfo>

namespace quillane {

using Step = FolderPictures::Step;

bool PictureBrowser::browse(Step step) {
    m_folder.forget();
    const QString target = m_folder.neighbour(m_host.shownPicture(), step);
    if (target.isEmpty())
        return false;
    m_host.openPicture(target);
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

void PictureBrowser::prepareAfter(const QString& shown, Step direction) {
    const QString ahead = m_folder.neighbour(shown, direction);
    if (!ahead.isEmpty())
        m_host.preparePicture(ahead);
}

} // namespace quillane
