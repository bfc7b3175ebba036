#pragma once

#include "desktop/PictureFacts.h"

#include <QDialog>

class QFormLayout;
class QLabel;
class QPushButton;

namespace quillane {

// A small window beside the main window with the facts of the shown picture: each value in a
// read-only field, so that it can be selected with the mouse or the keyboard and copied, and
// Copy All puts every line on the clipboard. It stays open while pictures change.
class PictureInfoWindow : public QDialog {
    Q_OBJECT
public:
    explicit PictureInfoWindow(QWidget* parent);

    void showFacts(const QList<PictureFact>& facts);
    const QList<PictureFact>& facts() const { return m_facts; }

    QLabel* emptyNote;
    QPushButton* CopyAllBtn;
    QPushButton* CloseBtn;

private:
    void copyAll();

    QFormLayout* m_rows;
    QList<PictureFact> m_facts;
};

} // namespace quillane
