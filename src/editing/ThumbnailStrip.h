#pragma once

#include "platform/pixels/SpilledImages.h"

#include <QImage>
#include <QRect>
#include <QScrollArea>
#include <QString>
#include <list>
#include <memory>
#include <vector>

namespace quillane {

class ThumbnailStrip;

// One picture of the strip: its full path, a small copy of it (enough for its 80 x 80 place on
// a high-density screen) and its caption.
class ThumbnailItem {
public:
    static constexpr int kSize = 100;
    static constexpr int kPictureSize = 80;
    ThumbnailItem(const QString& path, const QImage& picture, const QString& caption);

    QString TagString;
    const QString& caption() const { return m_caption; }
    // The small copy; read back from the strip's file when it was moved out of memory.
    QImage Bitmap() const;
    // Where the picture's place is within the item's 100 x 100.
    static QRect pictureRect();

private:
    friend class ThumbnailStrip;
    mutable QImage m_small; // null while it is only in the strip's file
    QString m_caption;
    SpilledImages::Slot m_slot;              // where it lies in the strip's file, once written
    const ThumbnailStrip* m_strip = nullptr; // once placed in a strip
    std::list<const ThumbnailItem*>::iterator m_recent; // its place in the strip's use order
    bool m_listed = false;                              // whether m_recent is a place
};

class ThumbnailList;

// The strip of thumbnails: items of 100 x 100 side by side in a horizontal scroll box, each
// showing its picture fitted with its proportions kept and its caption along the bottom. A
// click on an item's picture is not a click on the item; a double click on it is its own
// gesture. A click anywhere else on the item (margins, caption below the picture) is a click on
// the item. With the keyboard, the arrow keys choose an item and Enter or Space click it.
// One widget draws every item: a change of the window style restyles each widget of the
// window, and the strip holds every picture shown since start-up.
class ThumbnailStrip : public QScrollArea {
    Q_OBJECT
public:
    explicit ThumbnailStrip(QWidget* parent = nullptr);
    ~ThumbnailStrip() override;

    int count() const { return int(m_items.size()); }
    ThumbnailItem* item(int index) const { return m_items.at(size_t(index)).get(); }
    ThumbnailItem* findItem(const QString& path) const;
    // Places the item at position `index` (from 0), or last when the strip has fewer items;
    // the strip owns it from then on.
    void insertItem(int index, ThumbnailItem* item);

    // The widget that shows the items, and where item `index` lies in it.
    QWidget* list() const;
    static QRect itemRect(int index);

signals:
    void itemClicked(ThumbnailItem* item);
    void pictureDoubleClicked();

public:
    // How many items hold their small copy in memory now (the rest are in the file).
    int itemsInMemory() const { return int(m_recent.size()); }
    static constexpr int kItemsInMemory = 256;

private:
    friend class ThumbnailList;
    friend class ThumbnailItem;
    // The item's copy was just used: it is the last to leave memory. Beyond kItemsInMemory,
    // the longest unused one is written to the file (once: its pixels never change) and
    // leaves memory; a strip of 10,000 pictures then holds what one of 256 does.
    void used(const ThumbnailItem* item) const;
    mutable SpilledImages m_spill;
    mutable std::list<const ThumbnailItem*> m_recent; // in memory, most recently used first
    ThumbnailList* m_list;
    std::vector<std::unique_ptr<ThumbnailItem>> m_items;
    bool m_growing = false; // an item was added last: show it once the strip has grown
};

} // namespace quillane
