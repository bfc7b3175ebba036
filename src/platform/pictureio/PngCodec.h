#pragma once

#include <QColorSpace>
#include <QImage>
#include <QtGlobal>
#include <cstddef>

namespace quillane {

// The colour space Qt's PNG decoder gives the PNG in `data`: its colour chunks (iCCP, sRGB,
// gAMA, cHRM) are read by Qt itself, from a one-pixel PNG that carries them, so that a picture
// decoded without Qt is described exactly as Qt describes it.
QColorSpace pngColourSpaceAsQtReads(const uchar* data, std::size_t size);

} // namespace quillane
