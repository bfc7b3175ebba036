#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

namespace quillane {

// Lets a decoder write its pixels straight into memory chosen by the caller (the decoder
// helper passes shared memory, so that the picture reaches the program without a copy).
class PixelBufferProvider {
public:
    virtual ~PixelBufferProvider() = default;
    // An image of exactly this size and format, or a null image to let the decoder allocate.
    virtual QImage allocate(QSize size, QImage::Format format) = 0;
};

// Decodes a picture with the decoder of `extension` (lower case: bmp, ico, jpg, jpeg, png,
// gif, tif, tiff, wmp, and the added formats of PictureFormats.h). The EXIF orientation is applied; a picture of more than
// `pixelBudget` pixels is refused before its pixels are allocated. The result is premultiplied
// ARGB32, or a null image when the data is not such a picture. Runs in the calling process:
// the program itself decodes through PictureLoader, which uses a helper process.
QImage decodePicture(QIODevice& device, const QString& extension, qint64 pixelBudget,
                     PixelBufferProvider* buffers = nullptr);

// The same for a first look at a picture: a JPEG comes back reduced in its decoder (by
// eighths of its size) to the smallest size that still fills `cover` when fitted into it,
// upright, a large PNG reduced by a whole factor as it is inflated (decodeReducedPng), and a
// camera RAW as its embedded preview reduced likewise; `fullSize` is the whole
// picture's size. A picture that cannot be reduced so, or would gain nothing, comes back
// whole. The budget applies to the whole picture.
QImage decodePictureReduced(QIODevice& device, const QString& extension, qint64 pixelBudget,
                            QSize cover, QSize& fullSize, PixelBufferProvider* buffers = nullptr);

// The same for the picture `page` (counted from 0) of a file of several pages (a TIFF); null
// when it has no such page.
QImage decodePicturePage(QIODevice& device, const QString& extension, qint64 pixelBudget, int page,
                         PixelBufferProvider* buffers = nullptr);
// The pages of a file of several (a TIFF's); 1 for any other picture. Leaves the device
// where it was.
int picturePageCount(QIODevice& device, const QString& extension);

// The same for a file, the decoder chosen by its extension; throws
// FacilityError("Loading bitmap failed (<path>).").
QImage decodePictureFile(const QString& path, qint64 pixelBudget);

} // namespace quillane
