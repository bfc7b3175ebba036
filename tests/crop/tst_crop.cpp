// The crop window: its fields filled from the working picture, the forgiving number reading,
// View's frame, OK's crop of the view, Cancel, Help, and its life cycle.
#include "AppFixture.h"
#include "crop/CropPict.h"
#include "crop/WholeNumber.h"
#include "help/HelpWin.h"

#include <QLineEdit>
#include <QTest>

using namespace quillane;
using namespace quillane::test;

namespace {

QStringList fields() {
    return {CropPict1->Edit1->text(), CropPict1->Edit2->text(), CropPict1->Edit3->text(),
            CropPict1->Edit4->text()};
}

void enter(const QString& l, const QString& t, const QString& r, const QString& b) {
    CropPict1->Edit1->setText(l);
    CropPict1->Edit2->setText(t);
    CropPict1->Edit3->setText(r);
    CropPict1->Edit4->setText(b);
}

} // namespace

class CropTest : public QObject {
    Q_OBJECT
private slots:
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

    void firstCropShowsTheStartUpWindow() {
        AppFixture app;
        TMain1& m = app.main();
        TCropPict1* startUp = CropPict1;
        QTest::mouseClick(m.CropBtn, Qt::LeftButton);
        QCOMPARE(CropPict1, startUp);
        QVERIFY(CropPict1->isVisible() && m.FRMCROP_FLG);
        QCOMPARE(fields(), (QStringList{"0", "0", "0", "0"}));
        QCOMPARE(m.Rectangle1->size(), QSize(0, 0));
        QTest::mouseClick(CropPict1->OKBtn, Qt::LeftButton);
        QCOMPARE(m.Image1->firstEnabledEffect(), m.CropEffect1);
        QCOMPARE(m.CropEffect1->clipRect()->size(), QSize(0, 0)); // a crop of no area
        QVERIFY(!m.CROP_FLG && m.Rectangle1->isHidden());
        QTRY_VERIFY(!CropPict1);
    }

    void freshWindowIsFilledFromThePicture() {
        AppFixture app;
        TMain1& m = app.main();
        writePicture(app.path("p.png"), 640, 480);
        app.open(app.path("p.png"));
        CropPict1->close();
        QTRY_VERIFY(!CropPict1);
        QTest::mouseClick(m.CropBtn, Qt::LeftButton);
        QVERIFY(CropPict1 && m.CROP_FLG);
        QCOMPARE(fields(), (QStringList{"0", "0", "640", "480"}));
        QCOMPARE(m.Rectangle1->geometry(), QRect(10, 10, 620, 460));
        QVERIFY(m.Rectangle1->isVisible());

        enter("50", "40", "250", "140");
        QTest::mouseClick(CropPict1->ViewBtn, Qt::LeftButton);
        QCOMPARE(m.Rectangle1->geometry(), QRect(50, 40, 200, 100));
        enter("12ab", "x", "100", "90");
        QTest::mouseClick(CropPict1->OKBtn, Qt::LeftButton);
        QCOMPARE(*m.CropEffect1->clipRect(), QRect(12, 0, 88, 90));
        QVERIFY(m.CropEffect1->Enabled());
        // The crop stays across loads and ends with the next effect command.
        app.open(app.path("p.png"));
        QCOMPARE(m.Image1->firstEnabledEffect(), m.CropEffect1);
        QTest::mouseClick(m.MonoBtn, Qt::LeftButton);
        QCOMPARE(m.Image1->firstEnabledEffect(), m.MonochromeEffect1);
    }

    void cancelAfterViewLeavesThePictureUncropped() {
        AppFixture app;
        TMain1& m = app.main();
        QTest::mouseClick(m.CropBtn, Qt::LeftButton);
        enter("5", "5", "50", "50");
        QTest::mouseClick(CropPict1->ViewBtn, Qt::LeftButton);
        QVERIFY(m.Rectangle1->isVisible());
        QTest::mouseClick(CropPict1->CancelBtn, Qt::LeftButton);
        QVERIFY(m.Rectangle1->isHidden());
        QVERIFY(!m.CropEffect1->Enabled());
        QVERIFY(!m.CROP_FLG);
    }

    void cropClearsEffectsAndHelpOpensAtCrop() {
        AppFixture app;
        TMain1& m = app.main();
        QTest::mouseClick(m.InvertBtn, Qt::LeftButton);
        QTest::mouseClick(m.CropBtn, Qt::LeftButton);
        QVERIFY(!m.Image1->firstEnabledEffect());
        m.FRMCROP_FLG = false;
        QTest::mouseClick(CropPict1->HelpBtn, Qt::LeftButton);
        QVERIFY(m.FRMCROP_FLG && m.HELPWIN_FLG && HelpWin1);
    }
};

QTEST_MAIN(CropTest)
#include "tst_crop.moc"
