/*
 * Draws every thumbnail of a ThumbnailStrip in one widget, in cells of ThumbnailItem::kSize side
 * by side, and turns mouse, keyboard, focus and tooltip events into the strip's itemClicked and
 * pictureDoubleClicked signals. It keeps one index, m_current, which keyboard moves and clicks set
 * through choose; choose scrolls the strip to the item, repaints it and reports it to screen
 * readers through tellCurrent. The strip calls inserted after placing an item, which keeps
 * m_current on the same item, widens the widget and announces the new child. Painting and
 * hit-testing both place items with ThumbnailStrip::itemRect and ThumbnailItem::pictureRect.
 */
#include "editing/ThumbnailList.h"
#include "editing/ThumbnailStrip.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>
#include <algorithm>

namespace quillane {

ThumbnailList::ThumbnailList(ThumbnailStrip& strip) : m_strip(strip) {
    setObjectName(QStringLiteral("ListBox1"));
    // Focus comes only from Tab, not from a click, so a click chooses an item without the focus
    // frame appearing unless the list already had focus.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Thumbnails"));
}

void ThumbnailList::inserted(int index) {
    // An insert at or before the current item pushes it one place right: current 2, insert at 2,
    // current becomes 3. With no current item (-1) nothing moves.
    if (m_current >= index)
        ++m_current;
    // The widget is the scroll area's content, so its width sets the scroll range: 3 items give
    // 300 x 100.
    setFixedSize(m_strip.count() * ThumbnailItem::kSize, ThumbnailItem::kSize);
    update();
    QAccessibleEvent added(this, QAccessible::ObjectCreated);
    added.setChild(index);
    QAccessible::updateAccessibility(&added);
}

void ThumbnailList::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // paintItem draws each caption with this pen.
    painter.setPen(palette().color(QPalette::WindowText));
    // Only items meeting the dirty rectangle are painted: left 250, right 420 gives items 2 to 4,
    // cut to count - 1; with no items last is -1 and the loop does not run.
    const int first = std::max(0, event->rect().left() / ThumbnailItem::kSize);
    const int last = std::min(m_strip.count() - 1, event->rect().right() / ThumbnailItem::kSize);
    for (int index = first; index <= last; ++index)
        paintItem(painter, index);
    if (hasFocus() && m_current >= 0) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = ThumbnailStrip::itemRect(m_current);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void ThumbnailList::mousePressEvent(QMouseEvent* event) {
    const int index = indexAt(event->position().toPoint());
    // The picture takes its clicks itself: they are not clicks on the item.
    if (event->button() != Qt::LeftButton || index < 0 || onPicture(index, event))
        return;
    // m_current is updated before the signal, so handlers that read current() see the clicked
    // item.
    choose(index);
    emit m_strip.itemClicked(m_strip.item(index));
}

void ThumbnailList::mouseDoubleClickEvent(QMouseEvent* event) {
    const int index = indexAt(event->position().toPoint());
    if (index >= 0 && onPicture(index, event)) {
        emit m_strip.pictureDoubleClicked();
        return;
    }
    // Elsewhere the second press of a double click is one more click on the item.
    QWidget::mouseDoubleClickEvent(event);
}

void ThumbnailList::keyPressEvent(QKeyEvent* event) {
    const int count = m_strip.count();
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        // With no items nextIndex would clamp into the empty range 0..-1, so nothing is chosen.
        if (count > 0)
            choose(nextIndex(event->key(), count));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Enter and Space do nothing while no item is current.
        if (m_current >= 0)
            emit m_strip.itemClicked(m_strip.item(m_current));
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ThumbnailList::focusInEvent(QFocusEvent* event) {
    // Tabbing in with no current item makes the first one current, so the arrow keys and Enter
    // have something to act on.
    if (m_current < 0 && m_strip.count() > 0)
        m_current = 0;
    QWidget::focusInEvent(event);
    update();
    tellCurrent();
}

void ThumbnailList::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // Repaints so the focus frame drawn only while focused disappears.
    update();
}

bool ThumbnailList::event(QEvent* event) {
    // Each item tells its full path.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = indexAt(help->pos());
        // Passing the item's rectangle hides the tip once the pointer leaves that item.
        if (index >= 0)
            QToolTip::showText(help->globalPos(), m_strip.item(index)->TagString, this,
                               ThumbnailStrip::itemRect(index));
        else
            QToolTip::hideText();
        // The tooltip event is always taken here, shown or hidden, so the base class never handles
        // it.
        return true;
    }
    return QWidget::event(event);
}

int ThumbnailList::indexAt(QPoint point) const {
    const int index = point.x() / ThumbnailItem::kSize;
    // Division truncates toward zero, so x from -99 to -1 would give 0; the x >= 0 test rejects
    // those, and contains rejects points below the row. x 250 gives item 2.
    return point.x() >= 0 && index < m_strip.count() && rect().contains(point) ? index : -1;
}

bool ThumbnailList::onPicture(int index, const QMouseEvent* event) {
    // Makes the point relative to the item: a click at (230, 50) on item 2 becomes (30, 50),
    // inside the picture's place at (10, 10, 80, 80).
    const QPoint within = event->position().toPoint() - ThumbnailStrip::itemRect(index).topLeft();
    return ThumbnailItem::pictureRect().contains(within);
}

int ThumbnailList::nextIndex(int key, int count) const {
    // Home and End ignore the current item; an arrow with none current goes to the first;
    // otherwise the step is clamped, so Left on item 0 stays on 0.
    if (key == Qt::Key_Home)
        return 0;
    if (key == Qt::Key_End)
        return count - 1;
    if (m_current < 0)
        return 0;
    return std::clamp(m_current + (key == Qt::Key_Right ? 1 : -1), 0, count - 1);
}

void ThumbnailList::choose(int index) {
    m_current = index;
    const QRect chosen = ThumbnailStrip::itemRect(index);
    // Centre of the item with a horizontal margin of half its width, so the whole item, not only
    // its centre, is scrolled into view.
    m_strip.ensureVisible(chosen.center().x(), chosen.center().y(), chosen.width() / 2, 0);
    update();
    tellCurrent();
}

// Tells a screen reader which item is current: it is the selected one, and it has the focus
// while the list has.
void ThumbnailList::tellCurrent() {
    if (m_current < 0)
        return;
    QAccessibleEvent selected(this, QAccessible::Selection);
    selected.setChild(m_current);
    QAccessible::updateAccessibility(&selected);
    // Selection is reported always, focus only while the list has it.
    if (hasFocus()) {
        QAccessibleEvent focused(this, QAccessible::Focus);
        focused.setChild(m_current);
        QAccessible::updateAccessibility(&focused);
    }
}

void ThumbnailList::paintItem(QPainter& painter, int index) const {
    const ThumbnailItem& item = *m_strip.item(index);
    const QPoint origin = ThumbnailStrip::itemRect(index).topLeft();
    // Bitmap may read the copy back from the strip's file and marks it as just used.
    if (const QImage small = item.Bitmap(); !small.isNull()) {
        const QRect place = ThumbnailItem::pictureRect().translated(origin);
        const QSize fitted = small.size().scaled(place.size(), Qt::KeepAspectRatio);
        // Fits and centres the copy: 160 x 120 into 80 x 80 gives 80 x 60, offset (0, 10).
        const QRect target(place.topLeft() + QPoint((place.width() - fitted.width()) / 2,
                                                    (place.height() - fitted.height()) / 2),
                           fitted);
        painter.drawImage(target, small);
    }
    // The caption over the bottom of the picture's place, in the window's text colour.
    const QRect caption(origin + QPoint(0, ThumbnailItem::kSize - 20),
                        QSize(ThumbnailItem::kSize, 20));
    painter.drawText(caption, Qt::AlignCenter | Qt::TextWordWrap, item.caption());
}

} // namespace quillane
