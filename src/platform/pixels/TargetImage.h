#pragma once

#include <QImage>

namespace quillane {

// Every picture operation works on premultiplied 32-bit ARGB.
inline constexpr QImage::Format PixelFormat = QImage::Format_ARGB32_Premultiplied;

// The picture an operation reads: a shallow copy in PixelFormat (converted when it is in
// another format). Holding this copy also keeps the source's pixels alive and shared while
// the operation writes its target, even when the caller passed the same QImage as source
// and target.
QImage sourcePixels(const QImage& source);

// Makes target a PixelFormat picture of the given size that no other QImage shares, and
// returns its pixels. The existing buffer is reused when it already fits; otherwise a new one
// is allocated (FacilityError when that fails). The contents are left as they are.
uchar* prepareTarget(QImage& target, QSize size);

// Writes target row by row from source, with both cores: row(sourceRow, targetRow, width)
// for every row. An empty source gives an empty target.
void mapRows(const QImage& source, QImage& target,
             void (*row)(const quint32* from, quint32* to, int width));

} // namespace quillane
