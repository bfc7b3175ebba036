#pragma once

#include "platform/core/Ui.h"

#include <QStringList>

namespace quillane {

// Creates the windows in their fixed order: main, options, crop. Throws FacilityError when
// the main window's creation handler fails (nothing is left created then).
void createWindows(Ui& ui, const QStringList& arguments);
// Destroys every window that exists and clears the window references.
void destroyWindows();

} // namespace quillane
