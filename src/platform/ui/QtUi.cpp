/*
 * Implements Ui with Qt's message boxes, file dialog and menus. Both file dialogs go through
 * runFileDialog, which reads the caller's FileDialogSettings to set the dialog up. It writes the
 * chosen file and filter back into them only when the user accepts.
 */
#include "platform/ui/QtUi.h"
#include "platform/core/DialogFilter.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>

namespace quillane {

void QtUi::showError(QWidget* parent, const QString& message) {
    QMessageBox::critical(parent, QStringLiteral("Error"), message);
}

bool QtUi::askYesNo(QWidget* parent, const QString& caption, const QString& text) {
    // Any answer other than No counts as yes.
    return QMessageBox::warning(parent, caption, text, QMessageBox::Yes | QMessageBox::No) !=
           QMessageBox::No;
}

static bool runFileDialog(QWidget* parent, FileDialogSettings& settings,
                          QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, settings.title);
    dialog.setAcceptMode(mode);
    // The open dialog accepts names of missing files too; loading reports them.
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = toQtNameFilters(parseDialogFilter(settings.filter));
    dialog.setNameFilters(filters);
    // filterIndex counts from 1; a value outside the filters leaves Qt's default filter selected.
    if (settings.filterIndex >= 1 && settings.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[settings.filterIndex - 1]);
    dialog.setDefaultSuffix(settings.defaultExt);
    // initialDir wins; otherwise the folder of the previous file name is used.
    if (!settings.initialDir.isEmpty())
        dialog.setDirectory(settings.initialDir);
    else if (!settings.fileName.isEmpty())
        dialog.setDirectory(QFileInfo(settings.fileName).absolutePath());
    if (!settings.fileName.isEmpty())
        dialog.selectFile(QFileInfo(settings.fileName).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    settings.fileName = dialog.selectedFiles().constFirst();
    // Back to counting from 1: a filter that is not found gives -1 + 1 = 0, which becomes 1.
    settings.filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (settings.filterIndex < 1)
        settings.filterIndex = 1;
    return true;
}

bool QtUi::runOpenDialog(QWidget* parent, FileDialogSettings& dialog) {
    return runFileDialog(parent, dialog, QFileDialog::AcceptOpen);
}

bool QtUi::runSaveDialog(QWidget* parent, FileDialogSettings& dialog) {
    return runFileDialog(parent, dialog, QFileDialog::AcceptSave);
}

void QtUi::popupMenu(QMenu* menu, const QPoint& screenPoint) {
    // popup returns at once, without waiting for a choice.
    menu->popup(screenPoint);
}

} // namespace quillane
