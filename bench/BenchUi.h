#pragma once

#include "platform/core/Ui.h"

#include <QStringList>

namespace quillane::bench {

// Stands in for the person at the dialogs: the open dialog takes the next queued name,
// questions are answered yes, errors are collected for a goal line.
class BenchUi : public Ui {
public:
    QStringList openAnswers;
    QStringList errors;
    void showError(QWidget*, const QString& message) override { errors << message; }
    bool askYesNo(QWidget*, const QString&, const QString&) override { return true; }
    bool runOpenDialog(QWidget*, FileDialogSettings& dialog) override {
        if (openAnswers.isEmpty())
            return false;
        dialog.fileName = openAnswers.takeFirst();
        return true;
    }
    bool runSaveDialog(QWidget*, FileDialogSettings&) override { return false; }
    void popupMenu(QMenu*, const QPoint&) override {}
};

} // namespace quillane::bench
