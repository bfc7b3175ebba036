#include "platform/style/WindowStyle.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace quillane {

namespace {

// The style in force that a window was last dressed in.
const char* const kWornStyle = "_quillane_worn_style";

// A window that waits to join another one.
const char* const kUndressed = "_quillane_undressed";

// A window of its own, not one that wears the sheet of the window it belongs to.
bool isStyleRoot(const QWidget* widget) {
    return widget->isWindow() && !widget->parentWidget() && widget->windowType() != Qt::Desktop &&
           !widget->property(kUndressed).toBool();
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

void WindowStyle::keepUndressed(QWidget* window, bool keep) {
    window->setProperty(kUndressed, keep ? QVariant(true) : QVariant());
}

void WindowStyle::dress(QWidget* window) const {
    const QString worn = window->styleSheet();
    if (worn == m_sheet)
        return;
    // A sheet that a window was given for itself stays its own.
    if (!worn.isEmpty() && window->property(kWornStyle).toString() != worn)
        return;
    // Replacing a sheet in place polishes every child twice; taking it off first and then
    // setting the new one polishes each widget once, which is cheaper even with the way back
    // to the plain style in between. Nothing is painted in between.
    if (!worn.isEmpty())
        window->setStyleSheet(QString());
    window->setStyleSheet(m_sheet);
    window->setProperty(kWornStyle, m_sheet);
}

bool WindowStyle::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Qt polishes every new window at the next turn of the event loop. A window made hidden
    // at start-up (the crop window, the controls waiting to join a page) is polished when it
    // is first shown instead: it may never be, and then nothing is spent on it.
    if (type == QEvent::PolishRequest && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && !widget->isVisible())
            return true;
    }
    // Polish: a new window, before any of its widgets is polished in the plain style. Show:
    // a hidden window that missed a change, before it is painted.
    if ((type == QEvent::Polish || type == QEvent::Show) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (isStyleRoot(widget))
            dress(widget);
    }
    return false;
}

} // namespace quillane
