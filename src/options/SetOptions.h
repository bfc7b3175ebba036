#pragma once

#include "options/OptionsHost.h"
#include "platform/core/FileDialogSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace quillane {

class PairedDevices;

// The options window: the window style with a live preview, the start-up picture, the user
// name other devices see, Connect, and the slideshow's settings. Created once at start-up and kept
// for the whole run: closing it only hides it, so the style list's selection carries over between
// openings. It is modal to the main window only, so that a help window opened from it stays usable.
class TSetOptn1 : public QDialog {
    Q_OBJECT
public:
    explicit TSetOptn1(OptionsHost& host, QWidget* parent = nullptr);
    ~TSetOptn1() override;

    void FormCreate();
    void FormShow();
    void FormResize();
    void ListBox1ItemClick(QListWidgetItem* Item);
    void Edit1DblClick();
    void ConnectBtnClick();
    void PairedBtnClick();
    void OKBtnClick();
    void CancelBtnClick();
    void HelpBtnClick();

    QTabWidget* TabControl1;
    QWidget* TabItem1;
    QListWidget* ListBox1;
    QWidget* TabItem2;
    QLabel* Label3;
    QLineEdit* Edit1;
    QLabel* Label5;
    QLabel* Label9;
    QComboBox* CMBUSERS;
    QPushButton* ConnectBtn;
    QLabel* Label11;
    QLineEdit* Edit2;
    // The slideshow's time per picture and whether it starts again after the last picture.
    QLabel* slideshowLabel;
    QSpinBox* slideshowSeconds;
    QCheckBox* slideshowWraps;
    QPushButton* PairedBtn;
    // The quality of saved WebP, AVIF and JPEG XL pictures, in that order.
    QLabel* qualityTitle;
    struct QualityRow {
        QLabel* label;
        QSpinBox* quality;
        QCheckBox* lossless;
    };
    QualityRow qualityRows[3];
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;
    FileDialogSettings OpenDialog1;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createStylesTab();
    void createOptionsTab();
    QList<QWidget*> createQualityRows(QWidget* controls);
    QList<QWidget*> createSlideshowRow(QWidget* controls);
    void connectHandlers();
    template <class Sender, class Signal, class Handler>
    void on(Sender* sender, Signal signal, Handler handler);

    OptionsHost& m_host;
    PairedDevices* m_paired = nullptr; // made at its first opening
};

// The program-wide reference to the options window.
inline TSetOptn1* SetOptn1 = nullptr;
// Whether the options window exists: set when it is made, cleared when it goes.
inline bool OPTIONS_FLG = false;

} // namespace quillane
