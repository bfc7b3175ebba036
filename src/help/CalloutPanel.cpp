/*
 * Paints a rounded speech bubble in the palette's colours, with a triangular pointer hanging below
 * the body near its left edge.
 */
#include "help/CalloutPanel.h"

#include <QPainter>
#include <QPainterPath>

namespace quillane {

CalloutPanel::CalloutPanel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground, false);
}

void CalloutPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset half a pixel so 1-pixel lines fall on pixel centres; the body stops kPointerLength
    // above the bottom to leave the pointer room.
    const QRectF body(0.5, 0.5, width() - 1.0, height() - kPointerLength - 1.0);
    QPainterPath bubble;
    bubble.addRoundedRect(body, 4, 4);
    QPainterPath pointer;
    const double tipX = 10 + kPointerWidth / 2.0;
    // The pointer's base starts 1 pixel inside the body so the union merges them without a seam.
    pointer.moveTo(10, body.bottom() - 1);
    pointer.lineTo(tipX, height() - 0.5);
    pointer.lineTo(10 + kPointerWidth, body.bottom() - 1);
    pointer.closeSubpath();
    // The colours follow the window style through the palette.
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(palette().color(QPalette::Window));
    // One outline around body and pointer together.
    painter.drawPath(bubble.united(pointer));
}

} // namespace quillane
