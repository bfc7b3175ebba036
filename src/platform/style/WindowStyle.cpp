#include "platform/style/WindowStyle.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace quillane {

namespace {

// A window of its own, not one that wears the sheet of the window it belongs to.
bool isStyleRoot(const QWidget* widget) {
    return widget->isWindow() && !widget->parentWidget() && widget->windowType() != Qt::Desktop;
}

} // namespace

WindowStyle::WindowStyle(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
}

WindowStyle& WindowStyle::instance() {
    static QPointer<WindowStyle> style;
    if (!style)
        style = new WindowStyle(qApp);
    return *style;
}

void WindowStyle::setSheet(const QString& sheet) {
    if (sheet == m_sheet)
        return;
    m_sheet = sheet;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (isStyleRoot(window) && window->isVisible())
            dress(window);
    }
}

void WindowStyle::dress(QWidget* window) const {
    if (window->styleSheet() == m_sheet)
        return;
    // Replacing a sheet in place polishes every child twice; taking it off first and then
    // setting the new one polishes each widget once, which is cheaper even with the way back
    // to the plain style in between. Nothing is painted in between.
    if (!window->styleSheet().isEmpty())
        window->setStyleSheet(QString());
    window->setStyleSheet(m_sheet);
}

bool WindowStyle::eventFilter(QObject* watched, QEvent* event) {
    // Polish: a new window, before any of its widgets is polished in the plain style. Show:
    // a hidden window that missed a change, before it is painted.
    const QEvent::Type type = event->type();
    if ((type == QEvent::Polish || type == QEvent::Show) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (isStyleRoot(widget))
            dress(widget);
    }
    return false;
}

} // namespace quillane
