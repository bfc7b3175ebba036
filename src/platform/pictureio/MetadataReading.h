#pragma once

#include "platform/pictureio/PictureMetadata.h"

namespace quillane {

// Reads the EXIF and XMP of a picture file's bytes with exiv2, for the decoder helper only
// (the file is untrusted): the blocks are written anew from what exiv2 understood of them,
// the EXIF thumbnail left out and the orientation set to 1 in both, and the panel's facts are
// taken from them. Blocks over their bounds are left out. A file exiv2 does not know or
// cannot parse gives empty metadata, never an error.
PictureMetadata readPictureMetadata(const uchar* data, qsizetype size);

} // namespace quillane
