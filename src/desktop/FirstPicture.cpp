/*
 * Derives the view area from a window size and starts an early decode of a picture named with
 * "--open".
 */
#include "desktop/FirstPicture.h"
#include "platform/pictureio/EarlyDecode.h"

namespace quillane {

QSize viewAreaFor(QSize outer) {
    // The designed 781 x 500 window gives a 531 x 250 view area.
    return outer - QSize(250, 250);
}

void decodeNamedPictureAhead(const CommandLine& line) {
    // A help or version run stops before any window exists, so it starts no decode.
    if (line.action == CommandLine::Action::Run && !line.openFile.isEmpty())
        beginEarlyDecode(line.openFile, viewAreaFor(kMainWindowSize));
}

} // namespace quillane
