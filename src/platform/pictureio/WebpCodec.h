#pragma once

#include "platform/pictureio/PictureMetadata.h"

#include <QImage>

class QIODevice;

namespace quillane {

// WebP is read by Qt's own image plugin; this writes it through the same plugin, at
// `quality` (SaveQuality.h; 100: lossless), its colour profile embedded; false on failure.
// The metadata is added afterwards (MetadataWriting.h): Qt's plugin cannot write it.
bool encodeWebp(const QImage& image, QIODevice& device, int quality,
                const PictureMetadata& metadata = {});

} // namespace quillane
