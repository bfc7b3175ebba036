#include "editing/ThumbnailStrip.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>

namespace quillane {

namespace {

// Twice the shown size, for high-density screens. A quick sampling pass first keeps a
// 24-megapixel picture from costing a full smooth scale.
QImage smallCopy(const QImage& picture) {
    const QSize bound(2 * ThumbnailItem::kPictureSize, 2 * ThumbnailItem::kPictureSize);
    if (picture.isNull())
        return {};
    if (picture.width() <= bound.width() && picture.height() <= bound.height())
        return picture.copy();
    QImage step = picture;
    if (picture.width() > 4 * bound.width() || picture.height() > 4 * bound.height())
        step = picture.scaled(bound * 4, Qt::KeepAspectRatio, Qt::FastTransformation);
    return step.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

ThumbnailItem::ThumbnailItem(const QString& path, const QImage& picture, const QString& caption,
                             QWidget* parent)
    : QWidget(parent), TagString(path), m_small(smallCopy(picture)), m_caption(caption) {
    setFixedSize(kSize, kSize);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(path);
}

QRect ThumbnailItem::pictureRect() {
    const int margin = (kSize - kPictureSize) / 2;
    return {margin, margin, kPictureSize, kPictureSize};
}

void ThumbnailItem::mousePressEvent(QMouseEvent* event) {
    // The picture takes its clicks itself: they are not clicks on the item.
    if (event->button() == Qt::LeftButton && !pictureRect().contains(event->position().toPoint()))
        emit clicked(this);
}

void ThumbnailItem::mouseDoubleClickEvent(QMouseEvent* event) {
    if (pictureRect().contains(event->position().toPoint())) {
        emit pictureDoubleClicked();
        return;
    }
    // Elsewhere the second press of a double click is one more click on the item.
    QWidget::mouseDoubleClickEvent(event);
}

void ThumbnailItem::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        emit clicked(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

void ThumbnailItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_small.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect place = pictureRect();
        const QSize fitted = m_small.size().scaled(place.size(), Qt::KeepAspectRatio);
        const QRect target(place.topLeft() + QPoint((place.width() - fitted.width()) / 2,
                                                    (place.height() - fitted.height()) / 2),
                           fitted);
        painter.drawImage(target, m_small);
    }
    // The caption over the bottom of the picture's place, in the window's text colour.
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(0, kSize - 20, kSize, 20), Qt::AlignCenter | Qt::TextWordWrap,
                     m_caption);
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

ThumbnailStrip::ThumbnailStrip(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("HorzScrollBox1"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("ListBox1"));
    m_layout = new QHBoxLayout(m_list);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The list is exactly as wide as its items; the scroll box scrolls over it.
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    setWidget(m_list);
    // A new thumbnail always lands last: when the strip grows for it, scroll to the end.
    // The strip may grow in several steps; follow it until the user scrolls.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (m_growing)
            horizontalScrollBar()->setValue(maximum);
    });
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            [this] { m_growing = false; });
}

ThumbnailItem* ThumbnailStrip::findItem(const QString& path) const {
    for (ThumbnailItem* item : m_items) {
        if (item->TagString == path)
            return item;
    }
    return nullptr;
}

void ThumbnailStrip::insertItem(int index, ThumbnailItem* item) {
    index = std::clamp(index, 0, count());
    m_items.insert(index, item);
    m_layout->insertWidget(index, item);
    connect(item, &ThumbnailItem::clicked, this, &ThumbnailStrip::itemClicked);
    connect(item, &ThumbnailItem::pictureDoubleClicked, this,
            &ThumbnailStrip::pictureDoubleClicked);
    m_growing = m_growing || index == count() - 1;
}

} // namespace quillane
