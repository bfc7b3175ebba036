#pragma once

#include <QImage>

namespace quillane {

// A smaller copy of a picture, quickly: each target pixel is the mean of up to 4 x 4 source
// pixels spread evenly over the block of the source it covers. Meant for what the screen
// shows of a picture far larger than the screen, where reading every source pixel would cost
// as much as the work the small copy is there to spare. Target becomes `size` (a size larger
// than the source's is brought down to it); its buffer is reused when it fits.
void downscaledInto(const QImage& source, QSize size, QImage& target);

} // namespace quillane
