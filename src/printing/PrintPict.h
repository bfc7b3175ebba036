#pragma once

#include "printing/PrintHost.h"

#include <QDialog>
#include <QImage>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quillane {

// The print window: prints the picture file now shown, with a title above it and a
// description below it, on one page of the default printer. A fresh one for every press of
// Print, shown modally, open until closed (OK prints and leaves it open), released when closed.
// Creating it reads the picture file; when that fails the load error is thrown and neither
// the window, its reference nor PRINT_FLG is left behind.
class TPrint1 : public QDialog {
    Q_OBJECT
public:
    explicit TPrint1(PrintHost& host, QWidget* parent = nullptr);
    ~TPrint1() override;

    void FormCreate();
    void OKBtnClick();
    void CancelBtnClick();
    void HelpBtnClick();
    void FormClose();

    // The picture as read when the window was created.
    const QImage& picture() const { return m_picture; }

    QLabel* Label1;
    QLabel* Image1;
    QLabel* Label2;
    QLineEdit* Edit1;
    QLabel* Label3;
    QLineEdit* Edit2;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

    int PAGENO = 1;        // number of the page being printed
    double PageX = 0;      // nominal printable width, inches
    double PageY = 0;      // nominal printable height, inches
    double WkXRes = 0;     // printer pixels per nominal inch across, of the last page
    double WkYRes = 0;     // and down
    double WkTxtWidth = 0; // the last title's width in printer pixels

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void createControls();
    void PrintPicture();

    PrintHost& m_host;
    QImage m_picture;      // as read from the file, in sRGB
    QImage m_printPicture; // the same pixels, marked opaque when they are, for a lean PDF
};

// The program-wide reference to the print window that exists, if any.
inline TPrint1* Print1 = nullptr;
// Whether a print window exists: set when one is made, cleared when it closes.
inline bool PRINT_FLG = false;

} // namespace quillane
