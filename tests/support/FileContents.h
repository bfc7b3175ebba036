#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace quillane::test {

// The whole file as bytes; empty when it cannot be read.
inline QByteArray fileContents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the file with `content`; false when it cannot be opened or not all was written.
inline bool writeFileContents(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace quillane::test
