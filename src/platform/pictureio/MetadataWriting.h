#pragma once

#include "platform/pictureio/PictureMetadata.h"

#include <QByteArray>

namespace quillane {

// Puts the EXIF block and the XMP packet of `metadata` into `encoded`, a file of ours just
// encoded as JPEG, PNG, TIFF or WebP, with exiv2; the colour profile the encoder wrote stays.
// The blocks are those the decoder helper wrote anew (PictureMetadata.h), and the XMP packet
// goes in as it is, unparsed. False, with `encoded` as it was, when exiv2 cannot write them.
bool addMetadata(QByteArray& encoded, const PictureMetadata& metadata);

} // namespace quillane
