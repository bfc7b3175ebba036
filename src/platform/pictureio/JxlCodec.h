#pragma once

#include "platform/pictureio/PictureMetadata.h"

#include <QImage>
#include <cstddef>

class QIODevice;

namespace quillane {

class PixelBufferProvider;

// JPEG XL through libjxl. Decode only inside the decoder helper process (or in tests and
// benchmarks on files we made).

// The picture (the first frame of an animation), upright as its orientation says,
// premultiplied ARGB32 with the file's colour space; null when the data is not a JPEG XL
// picture or the picture is over `pixelBudget` pixels (refused before decoding).
QImage decodeJxl(const uchar* data, std::size_t size, qint64 pixelBudget,
                 PixelBufferProvider* buffers = nullptr);

// Writes the picture at `quality` (SaveQuality.h; 100: lossless), its alpha losslessly, its
// EXIF and XMP in boxes of their own, its
// colour profile embedded; false on failure.
bool encodeJxl(const QImage& image, QIODevice& device, int quality,
               const PictureMetadata& metadata = {});

} // namespace quillane
