#pragma once

#include <QString>
#include <QStringList>

namespace quillane {

// The file names of the styles built into the program, in alphabetical order.
QStringList shippedStyleNames();
// The content of a built-in style file (empty for a name that is not one).
QByteArray shippedStyle(const QString& name);

// Writes every built-in style that `folder` lacks into it, never replacing a file that is
// there, so that a style the user edited survives. Files that cannot be written are skipped
// silently: the styles are optional. Returns how many files were written.
int installMissingStyles(const QString& folder);

// The file to read the style `name` from: the one in `folder` when it is there, else the
// built-in copy of a shipped style that is yet to be installed there (start-up shows the
// first picture before it installs the styles). Empty when there is neither.
QString installedOrShippedStyle(const QString& folder, const QString& name);

} // namespace quillane
