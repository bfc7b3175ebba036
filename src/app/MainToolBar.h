#pragma once

#include <QPushButton>
#include <QWidget>

namespace quillane {

// The main window's tool bar: its ten command buttons as designed, in their Tab order.
class MainToolBar : public QWidget {
    Q_OBJECT
public:
    explicit MainToolBar(QWidget* parent);

    QPushButton* OpenBtn;
    QPushButton* UndoBtn;
    QPushButton* SaveBtn;
    QPushButton* FavoritesBtn;
    QPushButton* PrintBtn;
    QPushButton* MenuBtn;
    QPushButton* SendPictBtn;
    QPushButton* CameraBtn;
    QPushButton* OptionsBtn;
    QPushButton* HelpBtn;
};

} // namespace quillane
