#pragma once

#include "platform/pictureio/JpegDcScan.h"

#include <QImage>
#include <cstddef>

namespace quillane {

// A first look at a baseline JPEG at an eighth of its size, one pixel for each 8x8 block of
// the full picture (each side rounded up), made from the blocks' DC values, and for chroma
// halved both ways from its three lowest AC values too (2x2 samples a block, as libjpeg
// decodes such chroma at an eighth): the codes of the other coefficients are stepped over,
// never decoded, and a large scan is shared by two threads. Colours as libjpeg converts
// them, chroma repeated over the pixels it covers; the embedded ICC profile is the image's
// colour space; not turned by any EXIF orientation. Premultiplied ARGB32 (opaque). Null for
// whatever it does not handle (see readJpegFrame), for damaged data and for more than
// `pixelBudget` pixels in the whole picture: the caller then decodes as it otherwise would.
QImage decodeJpegDcDraft(const uchar* data, std::size_t size, qint64 pixelBudget,
                         const JpegScanTuning& tuning = {}, JpegScanReport* report = nullptr);

} // namespace quillane
