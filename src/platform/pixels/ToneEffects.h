#pragma once

#include <QImage>

namespace quillane {

// What the picture view shows through its monochrome and invert effects. They are computed
// once per change of the picture, not on every repaint, into target, whose buffer is reused
// when no other QImage shares it and it already has the source's size and premultiplied
// ARGB32 format. Alpha is kept; an empty source gives an empty target.

// grey = 0.2126 red + 0.7152 green + 0.0722 blue of the stored channels, shown in all three.
void monochromeInto(const QImage& source, QImage& target);

// Each colour channel c becomes alpha - c (1 - c for an opaque pixel).
void invertInto(const QImage& source, QImage& target);

} // namespace quillane
