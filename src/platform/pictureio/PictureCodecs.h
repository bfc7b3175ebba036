#pragma once

#include "platform/pictureio/PictureFormats.h"

namespace quillane {

// The codec functions the picture format table points at; callers go through the table
// (decodePicture, encodePicture) rather than calling these.

QImage decodeWithQtPlugin(QIODevice& device, const PictureFormat& format, qint64 pixelBudget,
                          PixelBufferProvider* buffers);
QImage decodeJpegXrPicture(QIODevice& device, const PictureFormat& format, qint64 pixelBudget,
                           PixelBufferProvider* buffers);
QImage decodeAvifPicture(QIODevice& device, const PictureFormat& format, qint64 pixelBudget,
                         PixelBufferProvider* buffers);
QImage decodeHeifPicture(QIODevice& device, const PictureFormat& format, qint64 pixelBudget,
                         PixelBufferProvider* buffers);
QImage decodeJxlPicture(QIODevice& device, const PictureFormat& format, qint64 pixelBudget,
                        PixelBufferProvider* buffers);
// PNG: straight into the caller's memory where Qt would give the same, the image data inflated
// whole (libdeflate) or else row by row (libspng) (PngCodec.cpp).
QImage decodePngPicture(QIODevice& device, const PictureFormat& format, qint64 pixelBudget,
                        PixelBufferProvider* buffers);
QImage decodeRawPicture(QIODevice& device, const PictureFormat& format, qint64 pixelBudget,
                        PixelBufferProvider* buffers);

bool encodeBmp(const QImage& image, QIODevice& device);
bool encodeIcon(const QImage& image, QIODevice& device);
bool encodeJpeg(const QImage& image, QIODevice& device);
bool encodePng(const QImage& image, QIODevice& device);
bool encodeGif(const QImage& image, QIODevice& device);
bool encodeTiff(const QImage& image, QIODevice& device);
bool encodeWmp(const QImage& image, QIODevice& device);

} // namespace quillane
