#pragma once

#include <QImage>
#include <QString>

#include "platform/pictureio/PictureMetadata.h"
#include "platform/pictureio/SaveQuality.h"

namespace quillane {

// The bitmap facility's file writing: the encoder is chosen by the extension of `path` (see
// encodePicture for what each format keeps). The picture goes to a temporary file beside the
// target, which replaces the target only once the encoder has succeeded: a failed save never
// destroys an existing file. Failures (no encoder for the extension, a folder that cannot be
// written, an empty picture, an encoder error) throw
// FacilityError("Saving bitmap failed (<path>).").
// `quality` is that of the formats that take one (webp, avif, jxl; SaveQuality.h).
// `metadata` (the EXIF and XMP of the file the picture came from) goes into the formats that
// carry it: jpg, jpeg, png, tif, tiff, webp, avif and jxl.
void writePictureFile(const QImage& image, const QString& path, int quality = kDefaultSaveQuality,
                      const PictureMetadata& metadata = {});
// The same at the quality chosen for the format of `path`.
void writePictureFile(const QImage& image, const QString& path, const SaveQualities& qualities,
                      const PictureMetadata& metadata = {});

} // namespace quillane
