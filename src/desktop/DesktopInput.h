#pragma once

#include "desktop/PageTurner.h"
#include "desktop/PictureBrowser.h"
#include "desktop/Slideshow.h"

#include <QObject>
#include <functional>
#include <optional>

class QAbstractScrollArea;
class QKeyEvent;
class QWidget;

namespace quillane {

class PictureInfo;
class PictureZoom;
class Ui;

// Gives a window the desktop's ways of opening pictures: files dropped on it, and the
// browsing keys (Left/Right and Page Up/Page Down for the previous and next picture of the
// folder, Home/End for the first and the last), the page keys of a file of several pages
// (Ctrl+Page Down/Ctrl+Page Up, PageTurner), and the zoom keys of the picture view (+ and -
// step the zoom, 0 fits the picture to the view, 1 shows it at 100 %), and the slideshow (F5).
// The program's icon joins the windows once the window has first painted.
//
// The keys never take anything from a control that uses them: they browse while the focus is
// on the window itself, on one of its push buttons (which would otherwise move the focus with
// the arrows, so that after Open or Flip a Right press went to the next button) or on the
// picture view when that has nothing to scroll; sliders, grids, text fields and the thumbnail
// strip keep them all. Browsing moves no focus, so no slider is committed by it. A file opened by
// name or by a drop gives the picture view the focus, so that the arrows then browse (the sliders
// were just reset by the opening, so nothing is lost by their commit).
class DesktopInput : public QObject {
    Q_OBJECT
public:
    DesktopInput(DesktopHost& host, Ui& ui, QWidget* window, QAbstractScrollArea* pictureView,
                 PictureZoom* zoom = nullptr);

    PictureBrowser& browser() { return m_browser; }
    PageTurner& pages() { return m_pages; }
    // The picture information command (Ctrl+I).
    PictureInfo& pictureInfo() { return *m_info; }
    Slideshow& slideshow() { return *m_slideshow; }
    // Opens a file named on the command line; a failure goes to the error display.
    void openNamed(const QString& path);
    static std::optional<FolderPictures::Step> stepForKey(const QKeyEvent& event);
    // Runs the zoom command of a zoom key; false for any other key.
    static bool zoomForKey(const QKeyEvent& event, PictureZoom& zoom);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool browsingKeyTakenBy(QWidget* focus) const;
    bool isWindowsButton(QObject* object) const;
    void run(const std::function<void()>& work);
    void openAndFocus(const std::function<void()>& open);

    PictureBrowser m_browser;
    PageTurner m_pages;
    Ui& m_ui;
    QWidget* m_window;
    QAbstractScrollArea* m_pictureView;
    PictureZoom* m_zoom;
    PictureInfo* m_info;
    Slideshow* m_slideshow;
};

} // namespace quillane
