#pragma once

#include "platform/pictureio/PictureMetadata.h"

#include <QImage>
#include <cstddef>

class QIODevice;

namespace quillane {

class PixelBufferProvider;

// AVIF through libavif. Decode only inside the decoder helper process (or in tests and
// benchmarks on files we made).

// The primary picture (the first frame of a sequence), turned as its rotation and mirror
// properties say, premultiplied ARGB32 with the file's colour space; null when the data is
// not an AVIF picture or the picture is over `pixelBudget` pixels (refused before decoding).
QImage decodeAvif(const uchar* data, std::size_t size, qint64 pixelBudget,
                  PixelBufferProvider* buffers = nullptr);

// Writes the picture at `quality` (SaveQuality.h; 100: lossless, 4:4:4 without a colour
// transform), its alpha losslessly, its colour profile, EXIF and XMP embedded; false on failure.
bool encodeAvif(const QImage& image, QIODevice& device, int quality,
                const PictureMetadata& metadata = {});

} // namespace quillane
