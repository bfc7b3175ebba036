#pragma once

#include <QString>

namespace quillane {

// Makes the Qt style sheet in the file at `path` the style of the whole application. A file
// that cannot be read, is too large or is no complete style sheet leaves the style in force
// (false); see options/StyleSheetFile.h.
bool applyStyleFile(const QString& path);

} // namespace quillane
