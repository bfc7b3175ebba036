#pragma once

#include <QList>
#include <QObject>
#include <QPalette>

class QShortcut;
class QWidget;

namespace quillane {

class PictureViewBox;

// Full screen: the window over the whole screen with nothing but the picture, on black. F11
// and a double click with Ctrl on the picture toggle it, Esc leaves it. Browsing and zoom go
// on working (their keys reach the window and the view); the window's own layout and its
// stored placement wait until it ends.
class FullScreen : public QObject {
    Q_OBJECT
public:
    // `others` are the window's regions hidden meanwhile.
    FullScreen(QWidget* window, PictureViewBox* view, const QList<QWidget*>& others);

    bool isActive() const { return m_active; }
    void toggle();
    void leave();
    // Lays the view over the whole window.
    void fitView();

private:
    void enter();

    QWidget* m_window;
    PictureViewBox* m_view;
    QList<QWidget*> m_others;
    QShortcut* m_escape;
    bool m_active = false;
    bool m_wasMaximized = false;
    QPalette m_palette;
    int m_frameShape = 0;
};

} // namespace quillane
