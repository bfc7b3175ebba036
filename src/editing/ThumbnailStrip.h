#pragma once

#include <QImage>
#include <QLabel>
#include <QList>
#include <QScrollArea>
#include <QWidget>

class QHBoxLayout;

namespace quillane {

// The picture of one thumbnail: a small scaled copy of the picture (enough for its 80 x 80
// place on a high-density screen), drawn to fit with its proportions kept.
class ThumbnailPicture : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 80;
    ThumbnailPicture(const QImage& picture, QWidget* parent);
    const QImage& Bitmap() const { return m_small; }

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage m_small;
};

// One item of the strip: 100 x 100, tagged with the picture's full path. A click anywhere on
// it but on its picture (margins, caption) is a click on the item.
class ThumbnailItem : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 100;
    ThumbnailItem(const QString& path, const QImage& picture, const QString& caption,
                  QWidget* parent = nullptr);

    QString TagString;
    ThumbnailPicture* picture() const { return m_picture; }
    QLabel* label() const { return m_label; }

signals:
    void clicked(ThumbnailItem* item);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ThumbnailPicture* m_picture;
    QLabel* m_label;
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
