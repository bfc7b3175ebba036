#pragma once

#include "platform/core/FileDialogSettings.h"

#include <QPoint>
#include <QString>

class QMenu;
class QWidget;

namespace quillane {

// The few places where the program waits for a person: dialogs, message boxes, pop-up menus.
// Windows reach them only through this interface, so tests answer them without a person.
// The implementation with Qt's widgets is QtUi (platform/ui).
class Ui {
public:
    virtual ~Ui() = default;

    // The standard error display: a critical message box with the facility's message.
    virtual void showError(QWidget* parent, const QString& message) = 0;
    // A modal warning box with Yes and No; true unless the answer is No.
    virtual bool askYesNo(QWidget* parent, const QString& caption, const QString& text) = 0;
    // Run a file dialog; on OK the settings' fileName and filterIndex hold the choice.
    virtual bool runOpenDialog(QWidget* parent, FileDialogSettings& dialog) = 0;
    virtual bool runSaveDialog(QWidget* parent, FileDialogSettings& dialog) = 0;
    // Show a pop-up menu at a screen point (returns at once).
    virtual void popupMenu(QMenu* menu, const QPoint& screenPoint) = 0;
};

} // namespace quillane
