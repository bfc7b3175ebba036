#include "editing/ThumbnailStrip.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>
#include <algorithm>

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

ThumbnailItem::ThumbnailItem(const QString& path, const QImage& picture, const QString& caption)
    : TagString(path), m_small(smallCopy(picture)), m_caption(caption) {}

QRect ThumbnailItem::pictureRect() {
    const int margin = (kSize - kPictureSize) / 2;
    return {margin, margin, kPictureSize, kPictureSize};
}

// The one widget that shows every item of a strip, side by side.
class ThumbnailList : public QWidget {
public:
    explicit ThumbnailList(ThumbnailStrip& strip) : m_strip(strip) {
        setObjectName(QStringLiteral("ListBox1"));
        setFocusPolicy(Qt::TabFocus);
    }

    // An item was placed at `index`: the one chosen with the keyboard keeps its picture.
    void inserted(int index) {
        if (m_current >= index)
            ++m_current;
        setFixedSize(m_strip.count() * ThumbnailItem::kSize, ThumbnailItem::kSize);
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setPen(palette().color(QPalette::WindowText));
        const int first = std::max(0, event->rect().left() / ThumbnailItem::kSize);
        const int last =
            std::min(m_strip.count() - 1, event->rect().right() / ThumbnailItem::kSize);
        for (int index = first; index <= last; ++index)
            paintItem(painter, index);
        if (hasFocus() && m_current >= 0) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = ThumbnailStrip::itemRect(m_current);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        const int index = indexAt(event->position().toPoint());
        // The picture takes its clicks itself: they are not clicks on the item.
        if (event->button() != Qt::LeftButton || index < 0 || onPicture(index, event))
            return;
        choose(index);
        emit m_strip.itemClicked(m_strip.item(index));
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override {
        const int index = indexAt(event->position().toPoint());
        if (index >= 0 && onPicture(index, event)) {
            emit m_strip.pictureDoubleClicked();
            return;
        }
        // Elsewhere the second press of a double click is one more click on the item.
        QWidget::mouseDoubleClickEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        const int count = m_strip.count();
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            if (count > 0)
                choose(nextIndex(event->key(), count));
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (m_current >= 0)
                emit m_strip.itemClicked(m_strip.item(m_current));
            return;
        default:
            QWidget::keyPressEvent(event);
        }
    }

    void focusInEvent(QFocusEvent* event) override {
        if (m_current < 0 && m_strip.count() > 0)
            m_current = 0;
        QWidget::focusInEvent(event);
        update();
    }

    void focusOutEvent(QFocusEvent* event) override {
        QWidget::focusOutEvent(event);
        update();
    }

    bool event(QEvent* event) override {
        // Each item tells its full path.
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const int index = indexAt(help->pos());
            if (index >= 0)
                QToolTip::showText(help->globalPos(), m_strip.item(index)->TagString, this,
                                   ThumbnailStrip::itemRect(index));
            else
                QToolTip::hideText();
            return true;
        }
        return QWidget::event(event);
    }

private:
    int indexAt(QPoint point) const {
        const int index = point.x() / ThumbnailItem::kSize;
        return point.x() >= 0 && index < m_strip.count() && rect().contains(point) ? index : -1;
    }

    static bool onPicture(int index, const QMouseEvent* event) {
        const QPoint within =
            event->position().toPoint() - ThumbnailStrip::itemRect(index).topLeft();
        return ThumbnailItem::pictureRect().contains(within);
    }

    int nextIndex(int key, int count) const {
        if (key == Qt::Key_Home)
            return 0;
        if (key == Qt::Key_End)
            return count - 1;
        if (m_current < 0)
            return 0;
        return std::clamp(m_current + (key == Qt::Key_Right ? 1 : -1), 0, count - 1);
    }

    void choose(int index) {
        m_current = index;
        const QRect chosen = ThumbnailStrip::itemRect(index);
        m_strip.ensureVisible(chosen.center().x(), chosen.center().y(), chosen.width() / 2, 0);
        update();
    }

    void paintItem(QPainter& painter, int index) const {
        const ThumbnailItem& item = *m_strip.item(index);
        const QPoint origin = ThumbnailStrip::itemRect(index).topLeft();
        if (!item.Bitmap().isNull()) {
            const QRect place = ThumbnailItem::pictureRect().translated(origin);
            const QSize fitted = item.Bitmap().size().scaled(place.size(), Qt::KeepAspectRatio);
            const QRect target(place.topLeft() + QPoint((place.width() - fitted.width()) / 2,
                                                        (place.height() - fitted.height()) / 2),
                               fitted);
            painter.drawImage(target, item.Bitmap());
        }
        // The caption over the bottom of the picture's place, in the window's text colour.
        const QRect caption(origin + QPoint(0, ThumbnailItem::kSize - 20),
                            QSize(ThumbnailItem::kSize, 20));
        painter.drawText(caption, Qt::AlignCenter | Qt::TextWordWrap, item.caption());
    }

    ThumbnailStrip& m_strip;
    int m_current = -1; // the item chosen with the keyboard or last clicked
};

ThumbnailStrip::ThumbnailStrip(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("HorzScrollBox1"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    m_list = new ThumbnailList(*this);
    m_list->setFixedSize(0, ThumbnailItem::kSize);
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

ThumbnailStrip::~ThumbnailStrip() = default;

ThumbnailItem* ThumbnailStrip::findItem(const QString& path) const {
    for (const auto& item : m_items) {
        if (item->TagString == path)
            return item.get();
    }
    return nullptr;
}

void ThumbnailStrip::insertItem(int index, ThumbnailItem* item) {
    index = std::clamp(index, 0, count());
    m_items.emplace(m_items.begin() + index, item);
    m_growing = m_growing || index == count() - 1;
    m_list->inserted(index);
}

QWidget* ThumbnailStrip::list() const {
    return m_list;
}

QRect ThumbnailStrip::itemRect(int index) {
    return {index * ThumbnailItem::kSize, 0, ThumbnailItem::kSize, ThumbnailItem::kSize};
}

} // namespace quillane
