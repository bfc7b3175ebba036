/*
 * Fills the save dialog's settings from the picture format table and the shown picture's path.
 */
#include "platform/pictureio/SaveDialog.h"
#include "platform/pictureio/PictureFormats.h"

namespace quillane {

QString GetFileExt(const QString& name) {
    return pictureFileExtension(name);
}

QString saveDialogFilter() {
    return pictureDialogFilter(PictureDialog::Save);
}

void prepareSaveDialog(FileDialogSettings& dialog, const QString& currentPath,
                       const QString& initialDir) {
    dialog.filter = saveDialogFilter();
    const QString extension = GetFileExt(currentPath);
    // A zero entry leaves filterIndex as the dialog's last use left it.
    if (const int entry = pictureDialogEntryOf(extension, PictureDialog::Save))
        dialog.filterIndex = entry;
    // A path without an extension passes an empty default extension on.
    dialog.defaultExt = extension;
    dialog.initialDir = initialDir;
    dialog.title = QString::fromLatin1(kSaveDialogTitle);
}

} // namespace quillane
