#include "desktop/DesktopInput.h"
#include "desktop/PictureInfo.h"
#include "desktop/ProgramIcon.h"
#include "editing/AfterFirstPaint.h"
#include "editing/PictureZoom.h"
#include "platform/core/Guard.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>

namespace quillane {

using Step = FolderPictures::Step;

DesktopInput::DesktopInput(DesktopHost& host, Ui& ui, QWidget* window,
                           QAbstractScrollArea* pictureView, PictureZoom* zoom)
    : QObject(window), m_browser(host), m_pages(host), m_ui(ui), m_window(window),
      m_pictureView(pictureView), m_zoom(zoom), m_info(new PictureInfo(host, window)),
      m_slideshow(new Slideshow(host, ui, window)) {
    window->setAcceptDrops(true);
    window->installEventFilter(this);
    pictureView->installEventFilter(this);
    // A push button handles the arrows itself, before its window could see them.
    for (QPushButton* button : window->findChildren<QPushButton*>())
        button->installEventFilter(this);
    m_browser.holdAhead();
    new AfterFirstPaint(window, [this] {
        useProgramIcon();
        m_browser.releaseAhead();
    });
}

std::optional<Step> DesktopInput::stepForKey(const QKeyEvent& event) {
    if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return std::nullopt;
    switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        return Step::Previous;
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        return Step::Next;
    case Qt::Key_Home:
        return Step::First;
    case Qt::Key_End:
        return Step::Last;
    default:
        return std::nullopt;
    }
}

bool DesktopInput::isWindowsButton(QObject* object) const {
    auto* button = qobject_cast<QPushButton*>(object);
    return button && button->window() == m_window;
}

bool DesktopInput::zoomForKey(const QKeyEvent& event, PictureZoom& zoom) {
    // Shift is how + is typed on many keyboards; the keypad's keys count too.
    if ((event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) != Qt::NoModifier)
        return false;
    switch (event.key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoom.zoomIn();
        return true;
    case Qt::Key_Minus:
        zoom.zoomOut();
        return true;
    case Qt::Key_0:
        zoom.fit();
        return true;
    case Qt::Key_1:
        zoom.actualPixels();
        return true;
    default:
        return false;
    }
}

// Whether the focused control has a use of its own for the browsing keys.
bool DesktopInput::browsingKeyTakenBy(QWidget* focus) const {
    if (!focus || focus == m_window || isWindowsButton(focus))
        return false;
    if (focus == m_pictureView) {
        // A picture larger than the view scrolls with the keys, as before.
        return m_pictureView->horizontalScrollBar()->maximum() > 0 ||
               m_pictureView->verticalScrollBar()->maximum() > 0;
    }
    return true;
}

void DesktopInput::run(const std::function<void()>& work) {
    runGuarded(m_ui, m_window, work);
}

void DesktopInput::openAndFocus(const std::function<void()>& open) {
    run([this, &open] {
        open();
        m_pictureView->setFocus(Qt::OtherFocusReason);
    });
}

void DesktopInput::openNamed(const QString& path) {
    openAndFocus([this, &path] { m_browser.openNamed(path); });
}

bool DesktopInput::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (watched != m_window && watched != m_pictureView && !isWindowsButton(watched))
            return false;
        // The zoom keys are of no use to a button, nor to the view, whatever it shows.
        QWidget* focus = QApplication::focusWidget();
        const bool viewOrButton =
            !focus || focus == m_window || focus == m_pictureView || isWindowsButton(focus);
        if (m_zoom && viewOrButton) {
            bool zoomed = false;
            run([this, key, &zoomed] { zoomed = zoomForKey(*key, *m_zoom); });
            if (zoomed)
                return true;
        }
        // The page keys too are of no use to the view or a button; every other control keeps
        // them (a slider pages with them, the tabs switch).
        if (const std::optional<PageTurner::Turn> turn = PageTurner::turnForKey(*key)) {
            if (!viewOrButton)
                return false;
            run([this, turn] { m_pages.turn(*turn); });
            return true;
        }
        const std::optional<Step> step = stepForKey(*key);
        if (!step)
            return false;
        // The window also sees the keys that a focused child left unused; those stay unused
        // unless the child is one that browses.
        if (browsingKeyTakenBy(QApplication::focusWidget()))
            return false;
        run([this, step] { m_browser.browse(*step); });
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        if (watched != m_window)
            return false;
        auto* drag = static_cast<QDropEvent*>(event);
        if (!drag->mimeData()->hasUrls())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        if (watched != m_window)
            return false;
        auto* drop = static_cast<QDropEvent*>(event);
        const QList<QUrl> urls = drop->mimeData()->urls();
        drop->acceptProposedAction();
        openAndFocus([this, &urls] { m_browser.openDropped(urls); });
        return true;
    }
    default:
        return false;
    }
}

} // namespace quillane
