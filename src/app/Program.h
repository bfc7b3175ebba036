#pragma once

#include "platform/core/Ui.h"

#include <QStringList>

namespace quillane {

// Creates the windows in their fixed order: main, options, crop. Throws FacilityError when
// the main window's creation handler fails (nothing is left created then).
void createWindows(Ui& ui, const QStringList& arguments);
// Shows a picture named on the command line as the Open command would, once the main window
// is up; a failure goes to the error display.
void openNamedPicture(const QString& path);
// Destroys every window that exists and clears the window references.
void destroyWindows();

} // namespace quillane
