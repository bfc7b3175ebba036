// Start-up: windows in their order, the state's start values, folders, the command line,
// the link profile's name, and a working folder where the program cannot make its folders.
#include "../catalogue/CatalogueFiles.h"
#include "AppFixture.h"
#include "app/Program.h"
#include "crop/CropPict.h"
#include "desktop/DesktopInput.h"
#include "devicelink/Tethering.h"
#include "editing/AfterFirstPaint.h"
#include "help/HelpWin.h"
#include "options/SetOptions.h"
#include "platform/core/FacilityError.h"
#include "platform/link/LinkIdentity.h"
#include "platform/link/PinnedPeers.h"
#include "platform/style/ShippedStyles.h"
#include "platform/style/StyleManager.h"
#include "platform/style/StyleSheetFile.h"
#include "printing/PrintPict.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace quillane;
using namespace quillane::test;

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartInEmptyFolder() {
        AppFixture app;
        TMain1& m = app.main();
        QVERIFY(QDir(app.path("Styles")).exists());
        QVERIFY(QDir(app.path("Bmps")).exists());
        QCOMPARE(m.folders().ROOTPATH, QDir::currentPath());
        QCOMPARE(m.folders().STYLE_PATH, m.folders().ROOTPATH + "/Styles/");
        QCOMPARE(m.folders().FILE_DELIM, QString("/"));
        QCOMPARE(m.options().STYLE_NAME, QString("Air.Style"));
        QCOMPARE(m.options().WINLEFT, 50);
        QCOMPARE(m.options().WINTOP, 50);
        QCOMPARE(m.options().WINHEIGHT, 590);
        QCOMPARE(m.options().WINWIDTH, 520);
        QVERIFY(m.options().HGRIDLINES_FLG && m.options().VGRIDLINES_FLG);
        QVERIFY(m.CURRENT_PATH.isEmpty() && m.options().STARTUP_PICTURE.isEmpty() &&
                m.HLDPATH2.isEmpty());
        QCOMPARE(m.WKIMG_COUNT, 0);
        QVERIFY(!m.deviceLink().WKCONNECTED);
        QCOMPARE(m.windowTitle(), QString("Quillane"));
        QVERIFY(m.Image1->Bitmap().isNull());
        QCOMPARE(m.ListBox1->count(), 0);
        // The windows made at start-up set their flags; none of the on-demand ones exist.
        QVERIFY(OPTIONS_FLG && CROP_FLG);
        QVERIFY(!PRINT_FLG && !HELPWIN_FLG);
        QVERIFY(!m.helpCallers().options && !m.helpCallers().print && !m.helpCallers().crop);
        QVERIFY(SetOptn1 && CropPict1 && !HelpWin1 && !Print1);
        // The window keeps its designed placement when nothing is stored.
        QCOMPARE(m.size(), QSize(781, 500));
        QCOMPARE(m.pos(), QPoint(0, 0));
        // The link profile is named and the link switched on.
        const auto match = QRegularExpression("^VelloranApp1:(\\d+)$")
                               .match(m.deviceLink().TetheringAppProfile1.text());
        QVERIFY2(match.hasMatch(), qPrintable(m.deviceLink().TetheringAppProfile1.text()));
        QVERIFY(match.captured(1).toInt() >= 0 && match.captured(1).toInt() <= 149);
        QVERIFY(m.deviceLink().TethMangr1.isEnabled() &&
                m.deviceLink().TetheringAppProfile1.isEnabled());
        // The window has the program's icon (set once the window is on screen).
        QVERIFY(!m.windowIcon().pixmap(32, 32).isNull());
        QVERIFY(app.ui.errors.isEmpty());
    }

    void lastArgumentIsKept_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("one") << QStringList{"/p/a.png"} << QString("/p/a.png");
        QTest::newRow("several") << QStringList{"-x", "/p/a.png", "/q/b c.jpg"}
                                 << QString("/q/b c.jpg");
    }
    void lastArgumentIsKept() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        AppFixture app(arguments);
        QCOMPARE(app.main().PARM_FILE, expected);
    }

    void profileText_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QString("VelloranApp1:7");
        QTest::newRow("name") << QString("Ann") << QString("VelloranApp1:Ann 7");
        QTest::newRow("blanks kept") << QString(" Ann ") << QString("VelloranApp1: Ann  7");
        QTest::newRow("blanks only") << QString("   ") << QString("VelloranApp1:7");
        QTest::newRow("controls only") << QString("\t\x01 ") << QString("VelloranApp1:7");
    }
    void profileText() {
        QFETCH(QString, user);
        QFETCH(QString, expected);
        QCOMPARE(quillane::profileText(user, 7), expected);
    }

    // Nothing before the first paint waits on the disk: the first start writes no table, style
    // or key until the picture asked for is painted, and yet looks as it always did (the
    // default style from the program's own copy); then everything is written, the picture's
    // history row too, and the link starts.
    void firstStartWritesNothingBeforeTheFirstPaint() {
        WorkFolder folder;
        const QString picture = folder.path("photo.png");
        writePicture(picture, 64, 48);
        TestUi ui;
        createWindows(ui, {});
        QSignalSpy started(Main1, &TMain1::startedUp);
        Main1->show();
        openNamedPicture(picture);
        const QStringList written = {"Options.cds", "Favorites.cds", "History.cds",
                                     LinkIdentity::kKeyFile, LinkIdentity::kCertificateFile};
        for (const QString& name : written)
            QVERIFY2(!QFile::exists(folder.path(name)), qPrintable(name));
        QVERIFY(QDir(folder.path("Styles")).isEmpty());
        QCOMPARE(styleInForce(), readStyleSheet(":/styles/Air.Style").value());
        QVERIFY(!Main1->deviceLink().TethMangr1.isEnabled());
        QCOMPARE(Main1->CURRENT_PATH, picture);

        QVERIFY(started.wait(10000));
        for (const QString& name : written)
            QVERIFY2(QFile::exists(folder.path(name)), qPrintable(name));
        QCOMPARE(pathsInFile(folder.path("History.cds")), QStringList{picture});
        QCOMPARE(QDir(folder.path("Styles")).entryList(QDir::Files), shippedStyleNames());
        QVERIFY(Main1->deviceLink().TethMangr1.isEnabled());
        QVERIFY(ui.errors.isEmpty());
        destroyWindows();
    }

    // Asked for before the first paint (the Paired Devices window opened early), the link's
    // fingerprint and pinned peers are the installation's stored ones, and the link then uses
    // that same identity.
    void storedLinkIdentityBeforeTheFirstPaint() {
        WorkFolder folder;
        const LinkIdentity stored = LinkIdentity::loadOrCreate(folder.root());
        QVERIFY(!stored.isNull());
        const QUuid peer = QUuid::createUuid();
        PinnedPeers(folder.root()).pin(peer, QByteArray(32, 'x'), "VelloranApp1:Bea");
        ProgramRun run({}, false);
        TMain1& m = run.main();
        QCOMPARE(m.ownFingerprint(), LinkIdentity::shortForm(stored.fingerprint()));
        QCOMPARE(m.pinnedPeers().name(peer), QString("VelloranApp1:Bea"));
        QCOMPARE(m.deviceLink().TethMangr1.identity().fingerprint(), stored.fingerprint());
    }

    // The work waits for the widget's first paint, and runs once; a widget that never paints
    // keeps it back only until the time limit.
    void workAfterTheFirstPaint_data() {
        QTest::addColumn<bool>("shown");
        QTest::newRow("painted") << true;
        QTest::newRow("never painted") << false;
    }
    void workAfterTheFirstPaint() {
        QFETCH(bool, shown);
        QWidget widget;
        int runs = 0;
        auto* after = new AfterFirstPaint(
            &widget, [&] { ++runs; },
            shown ? std::chrono::milliseconds(3600000) : std::chrono::milliseconds(20));
        if (shown) {
            QCoreApplication::processEvents();
            QCOMPARE(runs, 0); // not painted yet
            widget.show();
        }
        QVERIFY(QTest::qWaitFor([&] { return runs > 0; }, 5000));
        QVERIFY(after->done());
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        widget.repaint();
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
    }

    void folderThatCannotBeMadeStopsStart() {
        WorkFolder folder;
        QFile blocker(folder.path("Bmps")); // a file where the folder should go
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TestUi ui;
        QVERIFY_THROWS_EXCEPTION(FacilityError, createWindows(ui, {}));
        QVERIFY(!Main1 && !SetOptn1 && !CropPict1);
        QVERIFY(QDir(folder.path("Styles")).exists()); // made before the failing one
    }
};

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
