#include "platform/style/ShippedStyles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace quillane {

namespace {

const QString kResourceFolder = QStringLiteral(":/styles");

} // namespace

QStringList shippedStyleNames() {
    return QDir(kResourceFolder).entryList(QDir::Files, QDir::Name);
}

QByteArray shippedStyle(const QString& name) {
    QFile file(kResourceFolder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString installedOrShippedStyle(const QString& folder, const QString& name) {
    // Joined as text, as the window joins them: an absolute name stays under the folder.
    const QString installed =
        folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
    const QFileInfo info(installed);
    if (info.isFile())
        return installed;
    // Anything else in the way (a folder, a dangling link) would stop the installation too.
    if (name.isEmpty() || info.exists() || info.isSymLink() || !shippedStyleNames().contains(name))
        return {};
    return kResourceFolder + QLatin1Char('/') + name;
}

int installMissingStyles(const QString& folder) {
    int written = 0;
    for (const QString& name : shippedStyleNames()) {
        const QString target = QDir(folder).filePath(name);
        const QFileInfo info(target);
        // A dangling link counts as there too: writing through it would create a file
        // somewhere else.
        if (info.exists() || info.isSymLink())
            continue;
        // Written whole or not at all: a cut file would never be replaced.
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(shippedStyle(name)) < 0 ||
            !file.commit())
            continue;
        ++written;
    }
    return written;
}

} // namespace quillane
