#include "desktop/FullScreen.h"
#include "editing/PictureViewBox.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QShortcut>

namespace quillane {

FullScreen::FullScreen(QWidget* window, PictureViewBox* view, const QList<QWidget*>& others)
    : QObject(window), m_window(window), m_view(view), m_others(others),
      m_escape(new QShortcut(Qt::Key_Escape, window)) {
    connect(new QShortcut(Qt::Key_F11, window), &QShortcut::activated, this, &FullScreen::toggle);
    // Esc is taken only while it has something to leave.
    m_escape->setEnabled(false);
    connect(m_escape, &QShortcut::activated, this, &FullScreen::leave);
    connect(view->Image1, &PictureControl::controlDoubleClicked, this, &FullScreen::toggle);
}

void FullScreen::toggle() {
    if (m_active)
        leave();
    else
        enter();
}

void FullScreen::enter() {
    m_active = true;
    m_wasMaximized = m_window->isMaximized();
    for (QWidget* other : m_others)
        other->hide();
    m_palette = m_view->palette();
    m_frameShape = m_view->frameShape();
    QPalette black = m_palette;
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::Base, Qt::black);
    m_view->setPalette(black);
    m_view->viewport()->setAutoFillBackground(true);
    // A window style paints the background over any palette: the viewport alone says black.
    m_view->viewport()->setStyleSheet(
        QStringLiteral("#%1 { background-color: black; }").arg(m_view->viewport()->objectName()));
    m_view->setFrameShape(QFrame::NoFrame);
    m_escape->setEnabled(true);
    m_window->showFullScreen();
    fitView();
    // The keys browse and zoom from the view; a hidden button must not keep them.
    m_view->setFocus(Qt::OtherFocusReason);
}

void FullScreen::leave() {
    if (!m_active)
        return;
    m_active = false;
    m_escape->setEnabled(false);
    m_view->setPalette(m_palette);
    m_view->viewport()->setStyleSheet(QString());
    m_view->setFrameShape(QFrame::Shape(m_frameShape));
    for (QWidget* other : m_others)
        other->show();
    if (m_wasMaximized)
        m_window->showMaximized();
    else
        m_window->showNormal();
    // The window lays its regions out again, also where its size did not change.
    QResizeEvent same(m_window->size(), m_window->size());
    QCoreApplication::sendEvent(m_window, &same);
}

void FullScreen::fitView() {
    m_view->setGeometry(m_window->rect());
    // The designed modes fit and stretch into the whole screen; zoom keeps its scale.
    m_view->Image1->setDesignSize(m_view->maximumViewportSize());
    if (m_view->Image1->wrapMode() == PictureControl::WrapMode::Zoom)
        m_view->Image1->setZoom(m_view->Image1->zoom(), m_view->maximumViewportSize());
}

} // namespace quillane
