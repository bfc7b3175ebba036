#pragma once

#include <QImage>
#include <QList>
#include <QScrollArea>
#include <QWidget>

class QHBoxLayout;

namespace quillane {

// One item of the strip: 100 x 100, tagged with the picture's full path, showing a small copy
// of the picture (enough for its 80 x 80 place on a high-density screen) fitted with its
// proportions kept, and the caption along the bottom. A click on the picture is not a click on
// the item; a double click on it is its own gesture. A click anywhere else (margins, caption
// below the picture) is a click on the item. One widget draws it all: a change of the window
// style restyles each widget of the window, and the strip holds every picture shown.
class ThumbnailItem : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 100;
    static constexpr int kPictureSize = 80;
    ThumbnailItem(const QString& path, const QImage& picture, const QString& caption,
                  QWidget* parent = nullptr);

    QString TagString;
    const QString& caption() const { return m_caption; }
    // The small copy, and where the picture's place is in the item.
    const QImage& Bitmap() const { return m_small; }
    static QRect pictureRect();

signals:
    void clicked(ThumbnailItem* item);
    void pictureDoubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_small;
    QString m_caption;
};

// The strip of thumbnails: items laid out horizontally in a horizontal scroll box.
class ThumbnailStrip : public QScrollArea {
    Q_OBJECT
public:
    explicit ThumbnailStrip(QWidget* parent = nullptr);

    int count() const { return int(m_items.size()); }
    ThumbnailItem* item(int index) const { return m_items.at(index); }
    ThumbnailItem* findItem(const QString& path) const;
    // Places the item at position `index` (from 0), or last when the strip has fewer items.
    void insertItem(int index, ThumbnailItem* item);

signals:
    void itemClicked(ThumbnailItem* item);
    void pictureDoubleClicked();

private:
    QWidget* m_list;
    QHBoxLayout* m_layout;
    QList<ThumbnailItem*> m_items;
    bool m_growing = false; // an item was added last: show it once the strip has grown
};

} // namespace quillane
