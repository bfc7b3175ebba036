#pragma once

#include <QObject>

class QAction;
class QWidget;

namespace quillane {

class DesktopHost;
class PictureInfoWindow;

// The picture information command: Ctrl+I, or its action in a menu, opens the information
// window (or brings it forward) with the facts of the shown picture. The window follows the
// shown picture: it is brought up to date whenever the main window's caption changes, which
// every opening and every thumbnail shown does.
class PictureInfo : public QObject {
    Q_OBJECT
public:
    PictureInfo(DesktopHost& host, QWidget* window);

    QAction* action() const { return m_action; }
    void show();
    // The facts again, when the window is open.
    void refresh();
    // Null until first shown.
    PictureInfoWindow* infoWindow() const { return m_info; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DesktopHost& m_host;
    QWidget* m_window;
    QAction* m_action;
    PictureInfoWindow* m_info = nullptr;
};

} // namespace quillane
