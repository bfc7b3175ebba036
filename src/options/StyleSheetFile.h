#pragma once

#include <QString>
#include <optional>

namespace quillane {

// Style files are Qt style sheets. A sheet that Qt cannot parse would drop the application
// back to the plain style, and a huge file would stall the window, so a file is read whole
// and checked before it may become the application's style.
namespace StyleSheetFile {

// Larger files are refused unread: a real sheet is a few kilobytes.
constexpr qint64 kMaxBytes = 2 * 1024 * 1024;

// The sheet in the file at `path`, or nothing when the file is missing, unreadable, larger
// than kMaxBytes, or not a complete style sheet (see isCompleteSheet).
std::optional<QString> read(const QString& path);

// True for UTF-8 text without control characters whose rule blocks are balanced and
// complete: at least one block, every comment and string closed, nothing but blanks and
// comments after the last block. Catches empty, binary and truncated files.
bool isCompleteSheet(const QByteArray& bytes);

// Makes the sheet in the file the style of the whole application. A file that read()
// refuses leaves the style in force and gives false.
bool apply(const QString& path);

} // namespace StyleSheetFile

} // namespace quillane
