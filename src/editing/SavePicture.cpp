#include "editing/SavePicture.h"
#include "platform/pictureio/PictureFormats.h"

#include <QStringList>

namespace quillane {

QString GetFileExt(const QString& name) {
    return pictureFileExtension(name);
}

void prepareSaveDialog(FileDialogSettings& dialog, const QString& currentPath,
                       const QString& initialDir) {
    // Entry n + 1 of the filter shows the format of extension n.
    static const QStringList entryExtensions = {
        QStringLiteral("bmp"), QStringLiteral("ico"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("tif"), QStringLiteral("wmp")};
    dialog.filter = QString::fromLatin1(kSaveDialogFilter);
    const QString extension = GetFileExt(currentPath);
    const qsizetype entry = entryExtensions.indexOf(extension);
    if (entry >= 0)
        dialog.filterIndex = int(entry) + 1;
    dialog.defaultExt = extension;
    dialog.initialDir = initialDir;
    dialog.title = QString::fromLatin1(kSaveDialogTitle);
}

} // namespace quillane
