/*
 * Draws a half-transparent crop outline that lets the mouse through. place stores the rectangle;
 * when the parent is a PictureControl, follow maps it through the view's zoom, and the view calls
 * follow again whenever its zoom changes.
 */
#include "editing/CropFrame.h"
#include "editing/PictureControl.h"

#include <QPainter>
#include <algorithm>

namespace quillane {

CropFrame::CropFrame(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CropFrame::place(int left, int top, int width, int height) {
    // A negative size becomes zero: place(10, 10, -5, 20) stores a 0×20 rectangle, which
    // paintEvent then skips.
    m_place = QRect(left, top, std::max(0, width), std::max(0, height));
    if (auto* view = qobject_cast<PictureControl*>(parentWidget()))
        follow(*view);
    else
        setGeometry(m_place);
}

void CropFrame::follow(const PictureControl& view) {
    setGeometry(view.mapFromPicture(m_place));
}

void CropFrame::paintEvent(QPaintEvent*) {
    if (width() < 1 || height() < 1)
        return;
    QPainter painter(this);
    painter.setOpacity(0.5);
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    // There are two outlines one pixel apart: black dashes on the edge and white dots just inside
    // it.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
}

} // namespace quillane
