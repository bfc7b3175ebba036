#pragma once

#include "platform/core/FileDialogSettings.h"

#include <QString>

namespace quillane {

// The filter of the save dialog, from the picture format table: one entry per offered format,
// then "All Files" (and the added formats after it); a blank on each side of the bar between
// a label and its pattern.
QString saveDialogFilter();

inline constexpr const char* kSaveDialogTitle = "Save Picture or Create New Picture";

// The extension of a file name or path without the dot, ASCII letters lower-cased: the text
// after the last dot of the last path segment. No extension, or an empty name: empty.
QString GetFileExt(const QString& name);

// Prepares the save dialog before each use (the Save command's steps before the dialog
// runs): the filter, the entry of the shown picture's format (left as it was when the
// format is not offered in the dialog), the default extension (that of the shown picture, possibly
// empty), the initial folder and the title. The file name is left as the last use chose it.
void prepareSaveDialog(FileDialogSettings& dialog, const QString& currentPath,
                       const QString& initialDir);

} // namespace quillane
