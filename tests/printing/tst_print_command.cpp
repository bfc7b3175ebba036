// The main window's Print command with the real print window: a fresh window each time, filled
// from the picture file as saved (not the edited picture), and a Print without a loadable
// picture leaving nothing behind.
#include "AppFixture.h"
#include "printing/PrintPict.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>

using namespace quillane;
using namespace quillane::test;

namespace {

// Presses Print; `inside` runs in the modal window's loop, which Cancel then ends.
void print(TMain1& main, std::function<void(TPrint1&)> inside) {
    QTimer::singleShot(0, &main, [inside] {
        if (!Print1)
            return;
        inside(*Print1);
        QTest::mouseClick(Print1->CancelBtn, Qt::LeftButton);
    });
    QTest::mouseClick(main.ToolBar2->PrintBtn, Qt::LeftButton);
}

} // namespace

class PrintCommandTest : public QObject {
    Q_OBJECT
private slots:
    void printsTheFileAsSavedNotTheEdits() {
        AppFixture app;
        TMain1& m = app.main();
        const QImage saved = writePicture(app.path("beach.png"), 64, 48);
        app.open(app.path("beach.png"));
        QTest::mouseClick(m.ToolBar1->FlipBtn, Qt::LeftButton); // an unsaved edit
        QVERIFY(m.Image1->Bitmap() != m.session().asLoaded());
        int windows = 0;
        for (int press = 0; press < 2; ++press) {
            print(m, [&](TPrint1& window) {
                ++windows;
                QVERIFY(PRINT_FLG && m.helpCallers().print);
                QCOMPARE(window.Edit1->text(), QStringLiteral("beach.png"));
                QCOMPARE(window.Edit2->text(), app.path("beach.png"));
                QCOMPARE(window.picture().convertToFormat(QImage::Format_RGB32),
                         saved.convertToFormat(QImage::Format_RGB32));
                window.Edit1->setText(QStringLiteral("changed"));
            });
            QVERIFY(!PRINT_FLG);
            QTRY_VERIFY(!Print1);
        }
        QCOMPARE(windows, 2); // each press a fresh window, filled anew
        QVERIFY(app.ui.errors.isEmpty());
    }

    // No picture shown: the load error, no window, no flag, and Print works once there is one.
    void unloadablePictureLeavesNoWindow() {
        AppFixture app;
        TMain1& m = app.main();
        bool opened = false;
        print(m, [&](TPrint1&) { opened = true; });
        QVERIFY(!opened);
        QCOMPARE(app.ui.errors.size(), 1);
        QVERIFY2(app.ui.errors.first().startsWith("Loading bitmap failed"),
                 qPrintable(app.ui.errors.first()));
        QVERIFY(!Print1 && !PRINT_FLG);

        writePicture(app.path("p.png"), 32, 32);
        app.open(app.path("p.png"));
        print(m, [&](TPrint1&) { opened = true; });
        QVERIFY(opened);
        QCOMPARE(app.ui.errors.size(), 1);
    }
};

QTEST_MAIN(PrintCommandTest)
#include "tst_print_command.moc"
