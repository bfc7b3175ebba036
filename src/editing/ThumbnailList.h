#pragma once

#include <QWidget>

namespace quillane {

class ThumbnailStrip;

// The one widget that shows every item of a strip, side by side, and takes the keyboard for
// it. For a screen reader it is a list whose items are the thumbnails (ThumbnailAccessible).
class ThumbnailList : public QWidget {
    Q_OBJECT
public:
    explicit ThumbnailList(ThumbnailStrip& strip);

    ThumbnailStrip& strip() const { return m_strip; }
    // The item chosen with the keyboard or last clicked; -1 while there is none.
    int current() const { return m_current; }
    // An item was placed at `index`: the one chosen with the keyboard keeps its picture.
    void inserted(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    int indexAt(QPoint point) const;
    static bool onPicture(int index, const QMouseEvent* event);
    int nextIndex(int key, int count) const;
    void choose(int index);
    void tellCurrent();
    void paintItem(QPainter& painter, int index) const;

    ThumbnailStrip& m_strip;
    int m_current = -1;
};

} // namespace quillane
