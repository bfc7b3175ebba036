/*
 * Fills a file dialog's settings for saving a picture. The filter is built from the picture-format
 * table, its entries joined by " | ". The entry that matches the current file's extension is
 * chosen, that extension becomes the default one, and the start folder and the fixed title are set
 * too.
 */
#include "editing/SavePicture.h"
#include "platform/pictureio/PictureFormats.h"

namespace quillane {

QString GetFileExt(const QString& name) {
    return pictureFileExtension(name);
}

QString saveDialogFilter() {
    return pictureDialogFilter(u" | ");
}

void prepareSaveDialog(FileDialogSettings& dialog, const QString& currentPath,
                       const QString& initialDir) {
    dialog.filter = saveDialogFilter();
    const QString extension = GetFileExt(currentPath);
    // The filter's entries follow the table's offered formats, counted from 1.
    int entry = 0;
    for (const PictureFormat& format : pictureFormats()) {
        // Formats without a dialog label have no filter entry and are not counted. If no entry
        // matches, filterIndex keeps the value it already held.
        if (!format.dialogLabel)
            continue;
        ++entry;
        if (extension == QLatin1StringView(format.extension))
            dialog.filterIndex = entry;
    }
    dialog.defaultExt = extension;
    dialog.initialDir = initialDir;
    dialog.title = QString::fromLatin1(kSaveDialogTitle);
}

} // namespace quillane
