#pragma once

#include "platform/core/Ui.h"

namespace quillane {

// The real implementation with Qt's dialogs and message boxes. It lives apart from the core
// so that only what shows windows links Qt's widgets.
class QtUi : public Ui {
public:
    void showError(QWidget* parent, const QString& message) override;
    bool askYesNo(QWidget* parent, const QString& caption, const QString& text) override;
    bool runOpenDialog(QWidget* parent, FileDialogSettings& dialog) override;
    bool runSaveDialog(QWidget* parent, FileDialogSettings& dialog) override;
    void popupMenu(QMenu* menu, const QPoint& screenPoint) override;
};

} // namespace quillane
