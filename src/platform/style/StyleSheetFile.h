#pragma once

#include <QString>
#include <optional>

namespace quillane {

// A style file is a few kilobytes of text; anything far bigger is no style and is not read.
inline constexpr qint64 kMaxStyleFileBytes = 1024 * 1024;

// The style sheet held in the file at `path`, or nothing when it cannot serve as a style: no
// regular file, bigger than kMaxStyleFileBytes, unreadable, binary, or no sheet that
// Qt would accept with at least one rule. Applying a rejected sheet would drop the style in
// force, so callers keep that one.
std::optional<QString> readStyleSheet(const QString& path);

// True when Qt parses `sheet` as a style sheet and finds at least one rule in it.
bool isUsableStyleSheet(const QString& sheet);

} // namespace quillane
