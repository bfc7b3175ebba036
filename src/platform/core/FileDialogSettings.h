#pragma once

#include <QString>

namespace quillane {

// What the program sets on a file dialog before each use, and what the dialog keeps between
// uses (the chosen name and filter entry), like a dialog component living on a window.
struct FileDialogSettings {
    QString filter;      // "Text|patterns|..." (see DialogFilter.h)
    int filterIndex = 1; // selected entry, counted from 1
    QString defaultExt;  // appended to a name typed without extension; may be empty
    QString initialDir;  // empty: the dialog's own default folder
    QString title;
    QString fileName; // the name chosen at the last use
};

} // namespace quillane
