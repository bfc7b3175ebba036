// The running program and quillane-peer, a separate process on the same link: a picture sent
// with the Send button reaches the peer, and a picture the peer sends is shown.
#include "AppFixture.h"
#include "ChildProcess.h"
#include "ImageCompare.h"
#include "options/SetOptions.h"

#include <QComboBox>
#include <QProcess>
#include <QTest>

using namespace quillane;
using namespace quillane::test;

class DeviceLinkAppTest : public QObject {
    Q_OBJECT
private slots:
    void exchangesPicturesWithQuillanePeer() {
        AppFixture app;
        TMain1& m = app.main();
        QVERIFY(QDir().mkdir(app.path("in")));

        // The peer's own search pairs with the program, which then lists it.
        QProcess receiver;
        ChildGuard guard{receiver};
        receiver.start(QUILLANE_PEER, {"receive", app.path("in"), "--count", "1", "--user", "probe",
                                       "--identity", app.path("peer")});
        QVERIFY(SetOptn1);
        QComboBox* list = SetOptn1->CMBUSERS;
        QTRY_VERIFY_WITH_TIMEOUT(list->findText("VelloranApp1:probe") >= 0, 10000);
        list->setCurrentIndex(list->findText("VelloranApp1:probe"));
        QVERIFY(m.ToolBar2->SendPictBtn->isEnabled());

        const QImage sent = writePicture(app.path("sent.png"), 64, 48, 3);
        app.open(app.path("sent.png"));
        QTest::mouseClick(m.ToolBar2->SendPictBtn, Qt::LeftButton);
        QVERIFY(receiver.waitForFinished(10000));
        QCOMPARE(receiver.exitCode(), 0);
        QCOMPARE(maxChannelDifference(QImage(app.path("in/picture-001.png")), sent), 0);

        // A JPEG the peer sends goes into the working picture only.
        const QString caption = m.windowTitle();
        const QString path = m.CURRENT_PATH;
        const int thumbnails = m.WKIMG_COUNT;
        writePicture(app.path("other.jpg"), 40, 30, 5);
        QProcess sender;
        ChildGuard senderGuard{sender};
        sender.start(QUILLANE_PEER,
                     {"send", app.path("other.jpg"), "--to",
                      m.deviceLink().TetheringAppProfile1.text(), "--identity", app.path("peer")});
        QVERIFY(sender.waitForFinished(10000));
        QCOMPARE(sender.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(m.Image1->Bitmap().size(), QSize(40, 30), 10000);
        QCOMPARE(m.session().committed().size(), QSize(64, 48));
        QCOMPARE(m.windowTitle(), caption);
        QCOMPARE(m.CURRENT_PATH, path);
        QCOMPARE(m.WKIMG_COUNT, thumbnails);
        QVERIFY2(app.ui.errors.isEmpty(), qPrintable(app.ui.errors.join('\n')));
    }
};

QTEST_MAIN(DeviceLinkAppTest)
#include "tst_devicelink_app.moc"
