/*
 * Turns pages within the shown file: turn works out the page beside the one in the metadata, asks
 * the session to open that page on the next load, and reloads the shown path.
 */
#include "desktop/PageTurner.h"
#include "desktop/DesktopHost.h"
#include "editing/PictureSession.h"

#include <QKeyEvent>

namespace quillane {

bool PageTurner::turn(Turn turn) {
    const PictureMetadata& shown = m_host.session().metadata();
    const int page = shown.page + (turn == Turn::Next ? 1 : -1);
    const QString path = m_host.shownPicture();
    // Pages count from zero. For example, page 2 of 3 with Next gives 3, which is not below 3, so
    // nothing changes.
    if (shown.pageCount <= 1 || page < 0 || page >= shown.pageCount || path.isEmpty())
        return false;
    m_host.session().openPageNext(page);
    m_host.showPicture(path);
    return true;
}

std::optional<PageTurner::Turn> PageTurner::turnForKey(const QKeyEvent& event) {
    if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return std::nullopt;
    switch (event.key()) {
    case Qt::Key_PageDown:
        return Turn::Next;
    case Qt::Key_PageUp:
        return Turn::Previous;
    default:
        return std::nullopt;
    }
}

} // namespace quillane
