/*
 * Zoom and pan for a scroll area showing a PictureControl. The view and its viewport both send
 * their events through eventFilter: a resize of either keeps the level label in the viewport's
 * bottom-right corner and lays a zoomed picture out again, and on the viewport the wheel zooms in
 * steps about the cursor and a left-button drag scrolls. Every zoom command ends in zoomAbout,
 * which works out the scroll position that keeps the anchor in place before it sets the new zoom.
 * The label is refreshed by the picture's zoomChanged signal, and the wheel remainder and drag
 * state carry over from one event to the next.
 */
#include "editing/PictureZoom.h"
#include "editing/PictureControl.h"
#include "editing/ViewZoom.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

namespace quillane {

PictureZoom::PictureZoom(QScrollArea* view, PictureControl* picture)
    : QObject(view), m_view(view), m_picture(picture), m_level(new QLabel(view)) {
    m_level->setObjectName(QStringLiteral("ZoomLevel"));
    m_level->setAccessibleName(QStringLiteral("Zoom"));
    m_level->setAlignment(Qt::AlignCenter);
    m_level->setAutoFillBackground(true);
    // Wheel turns and drags over the label fall through to the viewport beneath it.
    m_level->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_level->hide();
    view->viewport()->installEventFilter(this);
    // The viewport gets the wheel and mouse events. The view itself is filtered for its resizes.
    view->installEventFilter(this);
    connect(picture, &PictureControl::zoomChanged, this, &PictureZoom::showLevel);
}

QString PictureZoom::levelText(double scale) {
    // For example, 0.054 gives "5.4 %" and 1.5 gives "150 %".
    const double percent = scale * 100;
    // Whole percents, but for the smallest scales, where they would all read 1 % or 2 %.
    return percent < 10 ? QStringLiteral("%1 %").arg(percent, 0, 'f', 1)
                        : QStringLiteral("%1 %").arg(std::lround(percent));
}

QPointF PictureZoom::viewCentre() const {
    // In viewport coordinates: an 800×600 viewport gives (400, 300).
    return QRectF(m_view->viewport()->rect()).center();
}

void PictureZoom::zoomIn() {
    zoomAbout(ViewZoom::stepIn(m_picture->shownScale()), viewCentre());
}

void PictureZoom::zoomOut() {
    zoomAbout(ViewZoom::stepOut(m_picture->shownScale()), viewCentre());
}

void PictureZoom::fit() {
    // The viewport size without scroll bars, so that bars shown at the current zoom do not shrink
    // the fit.
    zoomAbout(ViewZoom::fitScale(m_picture->pictureSize(), m_view->maximumViewportSize()),
              viewCentre());
}

void PictureZoom::actualPixels() {
    // With a device pixel ratio of 2 the scale is 0.5, so each picture pixel covers one device
    // pixel.
    zoomAbout(1 / m_picture->devicePixelRatioF(), viewCentre());
}

void PictureZoom::zoomAbout(double scale, QPointF anchor) {
    // With no picture there is nothing to keep in place, and the zoom stays as it is.
    if (m_picture->pictureSize().isEmpty())
        return;
    QScrollBar* horizontal = m_view->horizontalScrollBar();
    QScrollBar* vertical = m_view->verticalScrollBar();
    // Where the content starts in the viewport: scrolled, or centred when smaller.
    const QPoint scroll = ViewZoom::scrollKeeping(
        anchor, -m_picture->pos(), m_picture->pictureSize(), m_picture->pictureRect(),
        ViewZoom::clamped(scale), m_view->maximumViewportSize());
    m_picture->setZoom(scale, m_view->maximumViewportSize());
    // The scroll values are set after the zoom, once the picture has its new size.
    horizontal->setValue(scroll.x());
    vertical->setValue(scroll.y());
}

bool PictureZoom::scrollable() const {
    // A maximum of 0 means the content fits along that axis.
    return m_view->horizontalScrollBar()->maximum() > 0 ||
           m_view->verticalScrollBar()->maximum() > 0;
}

void PictureZoom::showLevel(double scale) {
    // In the other wrap modes the picture follows the view's size, and no level is shown.
    if (m_picture->wrapMode() != PictureControl::WrapMode::Zoom) {
        m_level->hide();
        return;
    }
    m_level->setText(levelText(scale));
    m_level->adjustSize();
    // Adds 12 pixels across and 4 down. The text stays centred, so this leaves 6 pixels at each
    // side and 2 above and below.
    m_level->resize(m_level->width() + 12, m_level->height() + 4);
    placeLevel();
    m_level->show();
    m_level->raise();
}

void PictureZoom::placeLevel() {
    const QRect viewport = m_view->viewport()->geometry();
    // Four pixels in from the viewport's right and bottom edges. The rectangle is in the view's
    // coordinates, the same ones the label is placed in.
    m_level->move(viewport.right() - m_level->width() - 4,
                  viewport.bottom() - m_level->height() - 4);
}

bool PictureZoom::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        // The label keeps to the corner of what is seen, scroll bars or not, and a zoomed
        // picture is laid out anew in a view of the new size.
        placeLevel();
        // Only the view's own resize lays out again, at the same zoom level, for the new available
        // size.
        if (watched == m_view && m_picture->wrapMode() == PictureControl::WrapMode::Zoom)
            m_picture->setZoom(m_picture->zoom(), m_view->maximumViewportSize());
        // Resizes are never consumed, so the view still handles them itself.
        return false;
    }
    // The view's other events pass through untouched. Everything below this point handles the
    // viewport only.
    if (watched == m_view)
        return false;
    switch (event->type()) {
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // A turn with no modifier, or with Ctrl or keypad only, zooms. Any other modifier leaves
        // the turn to the view.
        if (wheel->modifiers() & ~(Qt::ControlModifier | Qt::KeypadModifier))
            return false;
        // One step per notch of the wheel; a touchpad's small turns add up to steps.
        m_wheelRest += wheel->angleDelta().y();
        // Touchpad deltas of 40, 40 and 50 add up to 130: that gives one step, and 10 is kept.
        // Division truncates toward zero, so -130 gives one step out and keeps -10.
        const int steps = m_wheelRest / 120;
        m_wheelRest -= steps * 120;
        double scale = m_picture->shownScale();
        for (int i = 0; i < std::abs(steps); ++i)
            scale = steps > 0 ? ViewZoom::stepIn(scale) : ViewZoom::stepOut(scale);
        if (steps != 0)
            zoomAbout(scale, wheel->position());
        // Consumed even when no full step was made, so partial turns do not scroll the view
        // either.
        wheel->accept();
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        // A press starts a drag only when there is something to scroll.
        if (press->button() != Qt::LeftButton || !scrollable())
            return false;
        m_dragging = true;
        m_dragFrom = press->globalPosition().toPoint();
        m_view->viewport()->setCursor(Qt::ClosedHandCursor);
        return false; // the view still sees the press (a double click starts with one)
    }
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        // A move with the left button no longer held does not pan.
        if (!m_dragging || !(move->buttons() & Qt::LeftButton))
            return false;
        const QPoint now = move->globalPosition().toPoint();
        const QPoint moved = now - m_dragFrom;
        m_dragFrom = now;
        // The value goes down as the pointer moves: dragging 10 pixels right lowers the horizontal
        // value by 10, so the picture follows the pointer.
        m_view->horizontalScrollBar()->setValue(m_view->horizontalScrollBar()->value() - moved.x());
        m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->value() - moved.y());
        return true;
    }
    // A release ends any drag and restores the cursor. It is not consumed.
    case QEvent::MouseButtonRelease:
        if (m_dragging) {
            m_dragging = false;
            m_view->viewport()->unsetCursor();
        }
        return false;
    default:
        return false;
    }
}

} // namespace quillane
