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
