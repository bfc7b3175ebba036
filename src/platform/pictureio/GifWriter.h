#pragma once

#include <QImage>

class QIODevice;

namespace quillane {

// Writes a single-frame GIF89a with giflib. A picture of at most 256 colours keeps them
// exactly; a photo gets a 256-colour palette from libimagequant and is dithered, so that it
// still looks like the photo. Pixels less than half opaque share one transparent index.
bool writeGif(const QImage& image, QIODevice& device);

} // namespace quillane
