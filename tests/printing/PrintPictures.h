#pragma once

#include <QImage>
#include <QPainter>

namespace quillane::test {

// A picture with four coloured quarters (red, green / blue, yellow): a mirrored, turned or
// swapped copy shows.
inline QImage quarters(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::green);
    painter.fillRect(0, height / 2, width / 2, height - height / 2, Qt::blue);
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::yellow);
    return image;
}

} // namespace quillane::test
