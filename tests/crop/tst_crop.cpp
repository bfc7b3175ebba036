// The crop window in the main window: the window made at start-up, the Crop button clearing
// the effects, Help opening at the crop topic, and a fresh window after the first closes.
#include "AppFixture.h"
#include "crop/CropPict.h"
#include "help/HelpTopics.h"
#include "help/HelpWin.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace quillane;
using namespace quillane::test;

namespace {

QStringList fields() {
    return {CropPict1->Edit1->text(), CropPict1->Edit2->text(), CropPict1->Edit3->text(),
            CropPict1->Edit4->text()};
}

} // namespace

class CropTest : public QObject {
    Q_OBJECT
private slots:
    void firstCropShowsTheStartUpWindow() {
        AppFixture app;
        TMain1& m = app.main();
        TCropPict1* startUp = CropPict1;
        QTest::mouseClick(m.ToolBar1->CropBtn, Qt::LeftButton);
        QCOMPARE(CropPict1, startUp);
        QVERIFY(CropPict1->isVisible() && m.helpCallers().crop);
        QCOMPARE(fields(), (QStringList{"0", "0", "0", "0"}));
        QCOMPARE(m.ScrollBox1->Rectangle1->size(), QSize(0, 0));
        QTest::mouseClick(CropPict1->OKBtn, Qt::LeftButton);
        QCOMPARE(m.Image1->firstEnabledEffect(), m.ScrollBox1->CropEffect1);
        QCOMPARE(m.ScrollBox1->CropEffect1->clipRect()->size(), QSize(0, 0)); // a crop of no area
        QVERIFY(!CROP_FLG && m.ScrollBox1->Rectangle1->isHidden());
        QTRY_VERIFY(!CropPict1);
    }

    void freshWindowAfterTheFirstCloses() {
        AppFixture app;
        TMain1& m = app.main();
        writePicture(app.path("p.png"), 640, 480);
        app.open(app.path("p.png"));
        const QPointer<TCropPict1> startUp = CropPict1;
        CropPict1->close();
        QTRY_VERIFY(!startUp); // released; a new window may take its address
        QVERIFY(!CropPict1 && !CROP_FLG);
        QTest::mouseClick(m.ToolBar1->CropBtn, Qt::LeftButton);
        QVERIFY(CropPict1 && CROP_FLG);
        QCOMPARE(fields(), (QStringList{"0", "0", "640", "480"}));
        QCOMPARE(m.ScrollBox1->Rectangle1->geometry(), QRect(10, 10, 620, 460));
    }

    void cropClearsEffectsAndHelpOpensAtCrop() {
        AppFixture app;
        TMain1& m = app.main();
        QTest::mouseClick(m.ToolBar1->InvertBtn, Qt::LeftButton);
        QTest::mouseClick(m.ToolBar1->CropBtn, Qt::LeftButton);
        QVERIFY(!m.Image1->firstEnabledEffect());
        m.helpCallers().crop = false;
        QTest::mouseClick(CropPict1->HelpBtn, Qt::LeftButton);
        // The new help window opens at the crop topic and clears the flag it used.
        QVERIFY(!m.helpCallers().crop && HELPWIN_FLG && HelpWin1);
        QCOMPARE(HelpWin1->memoLines(), HelpTopics::lines(4));
    }
};

QTEST_MAIN(CropTest)
#include "tst_crop.moc"
