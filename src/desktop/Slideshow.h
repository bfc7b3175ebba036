#pragma once

#include "desktop/DesktopHost.h"
#include "desktop/FolderPictures.h"

#include <QObject>
#include <QTimer>

class QWidget;

namespace quillane {

class Ui;

// A slideshow through the shown picture's folder, in browsing's order and over browsing's
// pictures: each picture stays for the chosen time, then the next one is shown. F5 starts and
// stops it. The next picture is decoded ahead while this one is shown, and its turn waits for
// that decode in the background, never in the window: a slow decode lengthens one picture's
// time rather than freezing the window. A picture that cannot be decoded is skipped. The show
// ends after the folder's last picture, or starts again from the first when the user chose so.
// While a dialog is open the pictures stay put, so that no command answers for a picture the
// user did not choose.
class Slideshow : public QObject {
    Q_OBJECT
public:
    Slideshow(DesktopHost& host, Ui& ui, QWidget* window);

    bool isRunning() const { return m_running; }
    void toggle();
    // Starts from the shown picture; with none shown there is nothing to show and nothing starts.
    void start();
    void stop();
    // A turn: shows the next picture once its decode is done. The timer runs it; tests too.
    void step();
    // Runs the next turn; while waiting for a decode or a dialog, it looks again every kRetryMs.
    const QTimer& timer() const { return m_timer; }
    static constexpr int kRetryMs = 40;

signals:
    void runningChanged(bool running);
    void pictureShown(const QString& path);

private:
    QString following(const QString& from, bool wraps);
    void prepare(const QString& path);
    bool show(const QString& path);
    void waitFor(int milliseconds);

    DesktopHost& m_host;
    Ui& m_ui;
    QWidget* m_window;
    FolderPictures m_folder;
    QTimer m_timer;
    bool m_running = false;
    bool m_waiting = false; // the turn under way waits for its picture's decode
    QString m_shown;        // the picture the slideshow showed last
    QString m_cursor;       // where the next turn starts: m_shown or the last picture skipped
    int m_skipped = 0;      // pictures skipped since the last one shown
};

} // namespace quillane
