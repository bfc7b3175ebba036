#pragma once

#include "platform/pictureio/PictureMetadata.h"

#include <QImage>
#include <QSize>
#include <cstddef>

namespace quillane {

class PixelBufferProvider;

// Camera RAW files (DNG, CR2, CR3, NEF, ARW, RAF, ORF, RW2) through libraw. Decode only inside
// the decoder helper process (or in tests and benchmarks on files we made). Each refuses a
// picture whose header claims more than `pixelBudget` pixels before anything is unpacked.

// The whole picture developed: the camera's white balance, sRGB primaries and curve, 8 bits a
// channel, turned as the file says; opaque premultiplied ARGB32 tagged sRGB, or null.
QImage decodeRaw(const uchar* data, std::size_t size, qint64 pixelBudget,
                 PixelBufferProvider* buffers = nullptr);

// A first look: the preview the camera embedded (JPEG or bitmap), turned as the file says and
// reduced to the smallest size that still fills `cover` when fitted into it; `fullSize` is the
// size decodeRaw will give. Null when there is no usable preview (none, damaged, of another
// shape than the picture, or no smaller than the picture needs): the caller decodes whole.
QImage decodeRawPreview(const uchar* data, std::size_t size, qint64 pixelBudget, QSize cover,
                        QSize& fullSize);

// Fills the fields of `metadata` that it lacks (exiv2 does not read every RAW container) from
// what libraw read of the file's header: camera, lens, exposure, ISO, focal length and date.
void completeRawMetadata(const uchar* data, std::size_t size, PictureMetadata& metadata);

// True for the extensions (lower case) decoded by decodeRaw.
bool isRawExtension(const QString& extension);

} // namespace quillane
