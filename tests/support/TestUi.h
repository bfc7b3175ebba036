#pragma once

#include "platform/core/Ui.h"

#include <QList>
#include <QPoint>
#include <QStringList>
#include <functional>

namespace quillane::test {

// Answers the program's dialogs in tests and records what it showed.
class TestUi : public Ui {
public:
    QStringList errors;                    // every message of the error display
    QStringList questions;                 // caption + ": " + text of every question
    QList<bool> answers;                   // next answers to questions (default: yes)
    QStringList openAnswers;               // next names the open dialog returns ("" = cancel)
    QStringList saveAnswers;               // next names the save dialog returns ("" = cancel)
    QList<FileDialogSettings> openDialogs; // settings seen at each open dialog
    QList<FileDialogSettings> saveDialogs; // settings seen at each save dialog
    QList<QPoint> popups;                  // screen points of shown pop-up menus
    std::function<void(QMenu*)> onPopup;   // e.g. trigger an item

    void showError(QWidget*, const QString& message) override { errors << message; }
    bool askYesNo(QWidget*, const QString& caption, const QString& text) override {
        questions << caption + QStringLiteral(": ") + text;
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    bool runOpenDialog(QWidget*, FileDialogSettings& dialog) override {
        openDialogs << dialog;
        return answer(openAnswers, dialog);
    }
    bool runSaveDialog(QWidget*, FileDialogSettings& dialog) override {
        saveDialogs << dialog;
        return answer(saveAnswers, dialog);
    }
    void popupMenu(QMenu* menu, const QPoint& point) override {
        popups << point;
        if (onPopup)
            onPopup(menu);
    }

private:
    static bool answer(QStringList& answers, FileDialogSettings& dialog) {
        const QString name = answers.isEmpty() ? QString() : answers.takeFirst();
        if (name.isEmpty())
            return false;
        // Like a real dialog: a name typed without extension gets the default one.
        dialog.fileName = name;
        if (!dialog.defaultExt.isEmpty() && !name.section(u'/', -1).contains(u'.'))
            dialog.fileName += u'.' + dialog.defaultExt;
        return true;
    }
};

} // namespace quillane::test
