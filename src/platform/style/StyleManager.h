#pragma once

#include <QString>

namespace quillane {

// Makes the style sheet in the file at `path` the style of the whole application. A file
// that cannot serve as a style (see readStyleSheet) leaves the style in force: false.
bool applyStyleFile(const QString& path);

} // namespace quillane
