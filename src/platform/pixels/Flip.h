#pragma once

#include <QImage>

namespace quillane {

// Mirrors a picture left to right: in every row the pixels at columns x and W - 1 - x change
// places. Works in place when no other QImage shares the pixels; a shared picture gets a new
// buffer written mirrored straight from the old one (no copy first). The result is
// premultiplied ARGB32.
void flipHorizontal(QImage& image);

// The mirrored source written into target, whose buffer is reused when no other QImage
// shares it and it already has the right size and format (see ImageBufferPool).
void flipHorizontalInto(const QImage& source, QImage& target);

} // namespace quillane
