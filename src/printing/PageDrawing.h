#pragma once

#include "printing/PageComposition.h"

#include <QImage>

class QPainter;
class QPaintDevice;

namespace quillane {

// Measures texts in the default font as `device` will draw them (its resolution decides how
// many pixels a point is).
TextSizer textSizerFor(const QPaintDevice* device);

// Draws a composed page: the texts first, each with its top-left corner at its position in the
// default font and colour, then the picture stretched to its rectangle with fast (nearest
// pixel) scaling. The painter works in the device's pixels with (0, 0) at the top-left of the
// printable area, as a printer's painter does. The picture is handed to the device as it is,
// so a PDF keeps it at its own resolution instead of enlarging it to printer pixels.
void drawPage(QPainter& painter, const PageComposition& page, const QImage& picture);
// The same on any paint device, such as a picture or a PDF writer.
void drawPage(QPaintDevice& device, const PageComposition& page, const QImage& picture);

} // namespace quillane
