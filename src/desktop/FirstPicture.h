#pragma once

#include "desktop/CommandLine.h"

#include <QSize>

namespace quillane {

// The main window's size as designed, before any stored placement applies.
inline constexpr QSize kMainWindowSize{781, 500};

// The picture view's whole-picture area in a main window of outer size `outer`.
QSize viewAreaFor(QSize outer);

// Sends the picture named on the command line to a decoder helper at once, reduced for the
// view of a main window of the designed size, so that it is decoded while the windows are
// made. Call before anything else starts; the Open that follows takes the answer.
void decodeNamedPictureAhead(const CommandLine& line);

} // namespace quillane
