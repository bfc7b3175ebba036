#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace quillane {

// Dresses every window in the one style sheet in force. The sheet goes on each window that
// has no parent, not on the application: a new application sheet re-polishes every widget of
// every window, hidden ones included, and polishes most of them twice. Here a change restyles
// the visible windows at once, each widget once; a hidden window takes the sheet just before
// it is shown again, and a new one before its first polish, so no window is ever seen in an
// old style. Windows with a parent (dialogs, menus, message boxes) wear their parent's sheet;
// a window that was given a sheet of its own keeps it.
class WindowStyle : public QObject {
public:
    // The one instance, owned by the application object.
    static WindowStyle& instance();

    const QString& sheet() const { return m_sheet; }
    // Makes `sheet` the style in force as it is, unchecked; empty takes the style off.
    void setSheet(const QString& sheet);
    // A window without a parent that is waiting to join another window: dressing it would
    // give it a sheet of its own, which it would keep once it belongs to that window.
    static void keepUndressed(QWidget* window, bool keep = true);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowStyle(QObject* parent);
    void dress(QWidget* window) const;

    QString m_sheet;
};

} // namespace quillane
