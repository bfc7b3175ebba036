#pragma once

#include "crop/CropHost.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quillane {

// The crop window: the user enters the left/top and right/bottom corners of a rectangle in
// the picture view's units; View shows it as a frame, OK crops the view's display to it.
// Exists while CROP_FLG is set; released when closed.
class TCropPict1 : public QWidget {
    Q_OBJECT
public:
    explicit TCropPict1(CropHost& host, QWidget* parent = nullptr);
    ~TCropPict1() override;

    void FormCreate();
    void ViewBtnClick();
    void OKBtnClick();
    void CancelBtnClick();
    void HelpBtnClick();
    void FormClose();

    QLabel* Label3;
    QLabel* Label1;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLabel* Label2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QPushButton* OKBtn;
    QPushButton* ViewBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();

    CropHost& m_host;
};

// The program-wide reference to the crop window that exists, if any.
inline TCropPict1* CropPict1 = nullptr;
// Whether a crop window exists: set when one is made, cleared when it closes.
inline bool CROP_FLG = false;

} // namespace quillane
