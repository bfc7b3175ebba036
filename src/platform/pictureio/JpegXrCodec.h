#pragma once

#include <QImage>
#include <cstddef>

class QIODevice;

namespace quillane {

// JPEG XR (.wmp) through libjxr. libjxr is not hardened against damaged files: decode only
// inside the decoder helper process (or in tests and benchmarks on files we made).

// Null image when the data is not a JPEG XR picture we can convert or is over the budget.
// The result keeps the picture's alpha and is premultiplied ARGB32.
QImage decodeJpegXr(const uchar* data, std::size_t size, qint64 pixelBudget);

// Writes the picture lossy at high quality, its alpha losslessly; false on failure.
bool encodeJpegXr(const QImage& image, QIODevice& device);

} // namespace quillane
