#pragma once

#include <QColorSpace>
#include <QIODevice>
#include <QImage>
#include <QtGlobal>
#include <cstddef>

namespace quillane {

// The colour space Qt's PNG decoder gives the PNG in `data`: its colour chunks (iCCP, sRGB,
// gAMA, cHRM) are read by Qt itself, from a one-pixel PNG that carries them, so that a picture
// decoded without Qt is described exactly as Qt describes it.
QColorSpace pngColourSpaceAsQtReads(const uchar* data, std::size_t size);

// A first look at a large PNG (over 4 MP, sound and of a kind decoded here): reduced by the
// largest whole factor that still fills `cover` when fitted into it, each pixel the mean of
// those it stands for, with `fullSize` the whole picture's size. Null, `fullSize` untouched,
// when the picture should come whole or cannot be decoded here; the caller then decodes it
// whole, with every check of a whole decode.
QImage decodeReducedPng(QIODevice& device, qint64 pixelBudget, QSize cover, QSize& fullSize);

} // namespace quillane
