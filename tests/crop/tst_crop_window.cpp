// The crop window with a fake main window: its fields filled from the working picture, the
// forgiving number reading, View's frame, OK's crop of the view, Cancel, Help.
#include "TestUi.h"
#include "crop/CropPict.h"
#include "crop/WholeNumber.h"
#include "editing/CropFrame.h"
#include "editing/DisplayEffects.h"
#include "editing/PictureControl.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <limits>

using namespace quillane;
using namespace quillane::test;

namespace {

// The window reads the picture size through this CropHost and drives the frame and effect that sit
// on a real PictureControl. Help calls are counted.
struct FakeHost : CropHost {
    // The member is mutable because ui() is const yet hands out a non-const reference.
    mutable TestUi testUi;
    QSize picture{0, 0}; // no picture yet
    PictureControl view;
    // frame and effect take &view, so they must stay declared after view, which is built first.
    CropFrame frame{&view};
    CropEffect effect{&view};
    int helpShown = 0;

    // The effect starts off, so a test can tell that OK turned it on.
    FakeHost() { effect.setEnabled(false); }
    Ui& ui() const override { return testUi; }
    QSize pictureSize() const override { return picture; }
    CropFrame& cropFrame() override { return frame; }
    CropEffect& cropEffect() override { return effect; }
    void repaintPicture() override { view.update(); }
    void showCropHelp() override { ++helpShown; } // at the crop topic
};

QStringList fields(TCropPict1& w) {
    return {w.Edit1->text(), w.Edit2->text(), w.Edit3->text(), w.Edit4->text()};
}

void enter(TCropPict1& w, const QString& l, const QString& t, const QString& r, const QString& b) {
    w.Edit1->setText(l);
    w.Edit2->setText(t);
    w.Edit3->setText(r);
    w.Edit4->setText(b);
}

} // namespace

class CropWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Reading stops at the first character that does not belong to the number. Text with no number
    // gives 0, '$' and "0x" mark hex, and a value too large is held at the int maximum.
    void readWholeNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << "250" << 250;
        QTest::newRow("trailing letters") << "12ab" << 12;
        QTest::newRow("letters") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("blanks and sign") << "  -7" << -7;
        QTest::newRow("plus") << "+5x" << 5;
        QTest::newRow("dollar hex") << "$1F" << 31;
        QTest::newRow("0x hex") << "0x10" << 16;
        QTest::newRow("huge") << "99999999999999" << std::numeric_limits<int>::max();
    }
    void readWholeNumber() {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(quillane::readWholeNumber(text), expected);
    }

    void filledFromThePictureThenViewAndOk() {
        FakeHost host;
        host.view.show();
        host.picture = QSize(640, 480);
        auto* window = new TCropPict1(host);
        // Building the window sets the global CROP_FLG and CropPict1 pointer.
        QVERIFY(CROP_FLG && CropPict1 == window);
        QCOMPARE(fields(*window), (QStringList{"0", "0", "640", "480"}));
        // The first frame is set 10 pixels inside the picture on every side: 640 − 20 = 620 and
        // 480 − 20 = 460.
        QCOMPARE(host.frame.geometry(), QRect(10, 10, 620, 460));
        QVERIFY(host.frame.isVisible());

        enter(*window, "50", "40", "250", "140");
        QTest::mouseClick(window->ViewBtn, Qt::LeftButton);
        // View turns the four fields into left, top, right and bottom: 250 − 50 = 200 wide and 140
        // − 40 = 100 high.
        QCOMPARE(host.frame.geometry(), QRect(50, 40, 200, 100));
        QCOMPARE(fields(*window), (QStringList{"50", "40", "250", "140"}));
        enter(*window, "12ab", "x", "100", "90");
        QTest::mouseClick(window->OKBtn, Qt::LeftButton);
        QVERIFY(host.effect.Enabled());
        // "12ab" is read as 12 and "x" as 0, so the clip is 100 − 12 = 88 wide and 90 high.
        QCOMPARE(*host.effect.clipRect(), QRect(12, 0, 88, 90));
        QVERIFY(!CROP_FLG && host.frame.isHidden());
        // The window is released later, not at once, so the global pointer is polled until it
        // clears.
        QTRY_VERIFY(!CropPict1);
    }

    void emptyPictureGivesAFrameWithoutArea() {
        FakeHost host;
        auto* window = new TCropPict1(host);
        QCOMPARE(fields(*window), (QStringList{"0", "0", "0", "0"}));
        QCOMPARE(host.frame.size(), QSize(0, 0));
        window->close();
        QTRY_VERIFY(!CropPict1);
    }

    void cancelAfterViewLeavesThePictureUncropped() {
        FakeHost host;
        host.view.show();
        auto* window = new TCropPict1(host);
        enter(*window, "5", "5", "50", "50");
        QTest::mouseClick(window->ViewBtn, Qt::LeftButton);
        QVERIFY(host.frame.isVisible());
        QTest::mouseClick(window->CancelBtn, Qt::LeftButton);
        // Cancel hides the frame that View showed and leaves the effect off.
        QVERIFY(host.frame.isHidden());
        QVERIFY(!host.effect.Enabled());
        QVERIFY(!CROP_FLG);
        QTRY_VERIFY(!CropPict1);
    }

    void helpAsksForTheCropTopic() {
        FakeHost host;
        auto* window = new TCropPict1(host);
        QTest::mouseClick(window->HelpBtn, Qt::LeftButton);
        QCOMPARE(host.helpShown, 1); // the crop topic's call
        // Help leaves the window open, so the test deletes it itself.
        delete window;
    }
};

QTEST_MAIN(CropWindowTest)
#include "tst_crop_window.moc"
