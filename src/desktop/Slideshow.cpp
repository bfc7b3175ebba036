/*
 * Runs a slideshow on a single-shot timer; each turn runs guarded and walks forward through the
 * folder from m_cursor. A turn shows the next picture once the host reports its decode ready. It
 * skips pictures whose decode failed or that fail to open. It retries every kRetryMs while a
 * decode is pending or a dialog is open, and stops when no other picture is left. After each
 * picture is shown, it asks for the following one to be decoded, then waits the chosen seconds.
 */
#include "desktop/Slideshow.h"
#include "platform/core/FacilityError.h"
#include "platform/core/Guard.h"

#include <QApplication>
#include <QFileInfo>
#include <QShortcut>
#include <QWidget>
#include <algorithm>

namespace quillane {

using Step = FolderPictures::Step;

Slideshow::Slideshow(DesktopHost& host, Ui& ui, QWidget* window)
    : QObject(window), m_host(host), m_ui(ui), m_window(window) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this,
            [this] { runGuarded(m_ui, m_window, [this] { step(); }); });
    connect(new QShortcut(Qt::Key_F5, window), &QShortcut::activated, this, &Slideshow::toggle);
}

void Slideshow::toggle() {
    if (m_running)
        stop();
    else
        start();
}

void Slideshow::start() {
    const QString shown = m_host.shownPicture();
    if (m_running || shown.isEmpty())
        return;
    m_running = true;
    m_shown = m_cursor = shown;
    m_skipped = 0;
    m_waiting = false;
    m_folder.forget();
    prepare(following(shown, m_host.slideshowSettings().wraps));
    // Seconds below 1 are raised to 1, so a setting of 0 still gives one second per picture.
    waitFor(std::max(m_host.slideshowSettings().seconds, 1) * 1000);
    emit runningChanged(true);
}

void Slideshow::stop() {
    if (!m_running)
        return;
    m_running = false;
    m_timer.stop();
    emit runningChanged(false);
}

QString Slideshow::following(const QString& from, bool wraps) {
    const QString next = m_folder.neighbour(from, Step::Next);
    // At the last picture with wrapping on, the folder's first picture follows.
    if (next.isEmpty() && wraps)
        return m_folder.neighbour(from, Step::First);
    return next;
}

void Slideshow::prepare(const QString& path) {
    if (!path.isEmpty())
        m_host.preparePicture(path);
}

bool Slideshow::show(const QString& path) {
    try {
        m_host.openPicture(path);
        return true;
    } catch (const FacilityError&) {
        return false; // changed since its decode: skipped like any picture that cannot be read
    }
}

void Slideshow::waitFor(int milliseconds) {
    m_timer.start(milliseconds);
}

void Slideshow::step() {
    if (!m_running)
        return;
    if (QApplication::activeModalWidget())
        return waitFor(kRetryMs);
    const SlideshowSettings settings = m_host.slideshowSettings();
    // Browsing or Open meanwhile: the show goes on from there.
    if (m_host.shownPicture() != m_shown) {
        m_shown = m_cursor = m_host.shownPicture();
        m_skipped = 0;
    }
    // The folder list is kept while a turn waits on a decode, so the retries every kRetryMs do not
    // reread the folder.
    if (!m_waiting)
        m_folder.forget(); // each turn sees the folder as it is now
    // The bound limits the skips. With 5 pictures the loop tries at most 6, so a folder where
    // every decode fails ends the show instead of going round forever with wrapping on.
    const int bound = int(m_folder.pictures(QFileInfo(m_cursor).absolutePath()).size());
    while (m_skipped <= bound) {
        const QString next = following(m_cursor, settings.wraps);
        if (next.isEmpty() || next == m_shown) // round again to the picture shown: no other
            break;
        // Asked for already, as a rule: this only tells how far it has come.
        switch (m_host.preparePicture(next)) {
        case PrefetchState::NotAsked:
        case PrefetchState::Pending:
            m_waiting = true;
            return waitFor(kRetryMs);
        case PrefetchState::Failed:
            break;
        case PrefetchState::Ready:
            if (!show(next))
                break;
            m_waiting = false;
            m_shown = m_cursor = next;
            m_skipped = 0;
            prepare(following(next, settings.wraps));
            waitFor(std::max(settings.seconds, 1) * 1000);
            emit pictureShown(next);
            return;
        }
        m_cursor = next;
        ++m_skipped;
    }
    m_waiting = false;
    stop();
}

} // namespace quillane
