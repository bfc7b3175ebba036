#pragma once

#include <QImage>

class QIODevice;

namespace quillane {

// WebP is read by Qt's own image plugin; this writes it through the same plugin, at
// `quality` (SaveQuality.h; 100: lossless), its colour profile embedded; false on failure.
bool encodeWebp(const QImage& image, QIODevice& device, int quality);

} // namespace quillane
