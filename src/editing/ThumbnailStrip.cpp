#include "editing/ThumbnailStrip.h"
#include "editing/ThumbnailAccessible.h"
#include "editing/ThumbnailList.h"
#include "platform/pictureio/ColourConversion.h"

#include <QAccessible>
#include <QScrollBar>
#include <algorithm>

namespace quillane {

namespace {

// Twice the shown size, for high-density screens. A quick sampling pass first keeps a
// 24-megapixel picture from costing a full smooth scale.
QImage scaledCopy(const QImage& picture) {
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

// A thumbnail is only ever drawn: it is kept converted for the screen, once.
QImage smallCopy(const QImage& picture) {
    return convertedToSrgb(scaledCopy(picture));
}

} // namespace

ThumbnailItem::ThumbnailItem(const QString& path, const QImage& picture, const QString& caption)
    : TagString(path), m_small(smallCopy(picture)), m_caption(caption) {}

QImage ThumbnailItem::Bitmap() const {
    if (m_strip) {
        if (m_small.isNull() && m_slot.isValid())
            m_small = m_strip->m_spill.get(m_slot);
        m_strip->used(this);
    }
    return m_small;
}

QRect ThumbnailItem::pictureRect() {
    const int margin = (kSize - kPictureSize) / 2;
    return {margin, margin, kPictureSize, kPictureSize};
}

ThumbnailStrip::ThumbnailStrip(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("HorzScrollBox1"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setAccessibleName(QStringLiteral("Thumbnails"));
    static const bool accessibleItems =
        (QAccessible::installFactory(thumbnailAccessibleFactory), true);
    Q_UNUSED(accessibleItems);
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

void ThumbnailStrip::used(const ThumbnailItem* item) const {
    if (item->m_small.isNull())
        return;
    auto* entry = const_cast<ThumbnailItem*>(item);
    if (entry->m_listed) {
        m_recent.splice(m_recent.begin(), m_recent, entry->m_recent);
    } else {
        entry->m_recent = m_recent.insert(m_recent.begin(), item);
        entry->m_listed = true;
    }
    while (int(m_recent.size()) > kItemsInMemory) {
        auto* oldest = const_cast<ThumbnailItem*>(m_recent.back());
        if (!oldest->m_slot.isValid())
            oldest->m_slot = m_spill.put(oldest->m_small);
        if (!oldest->m_slot.isValid())
            break; // no file to spare memory with: the pictures stay where they are
        oldest->m_small = QImage();
        oldest->m_listed = false;
        m_recent.pop_back();
    }
}

void ThumbnailStrip::insertItem(int index, ThumbnailItem* item) {
    index = std::clamp(index, 0, count());
    item->m_strip = this;
    used(item);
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
