#pragma once

#include <QRgb>
#include <QtGlobal>

namespace quillane {

// One row of PNG samples (16-bit ones big-endian, as the file stores them) as the
// premultiplied ARGB32 pixels that Qt's decoder and its conversion make of them, to the bit.
void pngRgb8Row(const uchar* in, QRgb* out, int width);
void pngRgba8Row(const uchar* in, QRgb* out, int width);
void pngRgb16Row(const uchar* in, QRgb* out, int width);
void pngRgba16Row(const uchar* in, QRgb* out, int width);

} // namespace quillane
