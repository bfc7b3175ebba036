#include "desktop/PictureInfo.h"
#include "desktop/DesktopHost.h"
#include "desktop/PictureInfoWindow.h"
#include "editing/PictureSession.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>

namespace quillane {

PictureInfo::PictureInfo(DesktopHost& host, QWidget* window)
    : QObject(window), m_host(host), m_window(window),
      m_action(new QAction(QStringLiteral("Picture Information"), window)) {
    m_action->setObjectName(QStringLiteral("PictureInfoAction"));
    m_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    // The action is added to the window so that its shortcut works even when no menu holds it.
    window->addAction(m_action);
    connect(m_action, &QAction::triggered, this, &PictureInfo::show);
    window->installEventFilter(this);
}

void PictureInfo::show() {
    if (!m_info) {
        m_info = new PictureInfoWindow(m_window);
        // Beside the main window, where it hides none of the picture.
        m_info->move(m_window->frameGeometry().topRight() + QPoint(8, 0));
    }
    // The window is shown before refresh, because refresh does nothing while the window is hidden.
    m_info->show();
    refresh();
    m_info->raise();
    m_info->activateWindow();
}

void PictureInfo::refresh() {
    if (!m_info || !m_info->isVisible())
        return;
    const PictureSession& session = m_host.session();
    const QFileInfo file(m_host.shownPicture());
    // The size is -1 when the shown path is not a regular file, so pictureFacts leaves the file
    // size out.
    const qint64 bytes = file.isFile() ? file.size() : -1;
    m_info->showFacts(pictureFacts(session.working().Bitmap(), bytes, session.metadata()));
}

bool PictureInfo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::WindowTitleChange)
        refresh();
    return QObject::eventFilter(watched, event);
}

} // namespace quillane
