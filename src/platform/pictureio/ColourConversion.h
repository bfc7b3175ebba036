#pragma once

#include <QImage>

namespace quillane {

// Turns the pixels of a picture that carries its own colour profile (an ICC profile in a
// JPEG, PNG or TIFF file) into sRGB, so that it looks as in other programs; every picture the
// program holds is then sRGB and is written as such. Nothing happens to a picture without a
// profile or with sRGB's. Afterwards the picture is tagged sRGB; formats other than 32-bit
// RGB are first turned into it.
//
// Qt's conversion does the work: measured on a 12 MP photo it takes about two plain copies
// of the picture (quillane-bench desktop_colour), so a table-driven path of our own would
// gain nothing.
void convertToSrgb(QImage& image);

} // namespace quillane
