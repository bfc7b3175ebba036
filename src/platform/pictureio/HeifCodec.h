#pragma once

#include <QImage>
#include <cstddef>

namespace quillane {

class PixelBufferProvider;

// HEIF and HEIC through libheif. Decode only inside the decoder helper process (or in tests
// and benchmarks on files we made).

// The primary picture, cropped, turned and mirrored as its properties say, in 8 bits a
// channel (deeper pictures are reduced for display), premultiplied ARGB32 with the file's
// colour space; null when the data is not such a picture or the picture is over
// `pixelBudget` pixels (refused before decoding).
QImage decodeHeif(const uchar* data, std::size_t size, qint64 pixelBudget,
                  PixelBufferProvider* buffers = nullptr);

} // namespace quillane
