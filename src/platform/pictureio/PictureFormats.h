#pragma once

#include <QByteArrayView>
#include <QString>

namespace quillane {

// Pictures larger than this many pixels are refused: enough for any camera photo, small
// enough that a hostile header cannot make us allocate gigabytes.
inline constexpr qint64 kDefaultPixelBudget = 256'000'000;
// Pictures that peers send are untrusted twice over: a smaller budget (64 MP, still above any
// ordinary photo).
inline constexpr qint64 kNetworkPixelBudget = 64'000'000;

// The extension of the readable format whose signature `head` (the first bytes of the data)
// starts with; empty when it is none of them.
QString pictureExtensionFromContent(QByteArrayView head);

// The extension of a file name or path, without the dot, ASCII letters lower-cased: the text
// after the last dot of the last path segment; empty when that segment has no dot.
QString pictureFileExtension(const QString& path);

// Extensions (lower case, no dot) the program reads and writes.
bool isReadableExtension(const QString& extension);
bool isWritableExtension(const QString& extension);

QString loadErrorMessage(const QString& path);
QString saveErrorMessage(const QString& path);

} // namespace quillane
