// Window styles at start-up: the shipped styles are laid out in the working folder's Styles/
// without replacing the user's, the stored style reaches every window, and a style file that
// cannot serve leaves the style in force.
#include "AppFixture.h"
#include "FileContents.h"
#include "options/SetOptions.h"
#include "platform/style/ShippedStyles.h"

#include <QApplication>
#include <QDir>
#include <QTest>

using namespace quillane;
using namespace quillane::test;

namespace {

// The mean grey level of what the widget shows, 0 (black) to 255 (white).
int meanGrey(QWidget* widget) {
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            sum += line[x];
    }
    return int(sum / (qint64(image.width()) * image.height()));
}

} // namespace

class StylesTest : public QObject {
    Q_OBJECT
private slots:
    void init() { qApp->setStyleSheet(QString()); }

    void firstStartLaysOutTheStylesAndAppliesAir() {
        AppFixture app;
        const QStringList files = QDir(app.path("Styles")).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files, shippedStyleNames());
        QCOMPARE(files.size(), 25);
        QCOMPARE(qApp->styleSheet(), QString::fromUtf8(shippedStyle("Air.Style")));
        QVERIFY(meanGrey(app.main().OpenBtn) > 180); // Air is light
        QVERIFY(app.ui.errors.isEmpty());
    }

    void editedStyleSurvivesAndIsTheOneApplied() {
        WorkFolder folder;
        QVERIFY(QDir().mkpath(folder.path("Styles")));
        const QByteArray edited = "QPushButton { color: #ffffff; background-color: #202020; }";
        QVERIFY(writeFileContents(folder.path("Styles/Air.Style"), edited));
        ProgramRun run;
        QCOMPARE(fileContents(folder.path("Styles/Air.Style")), edited);
        QCOMPARE(QDir(folder.path("Styles")).entryList(QDir::Files).size(), 25);
        QCOMPARE(qApp->styleSheet(), QString::fromUtf8(edited));
    }

    // The style is the whole application's: the options window follows the main window.
    void chosenStyleReachesEveryWindow() {
        AppFixture app;
        TMain1& m = app.main();
        m.STYLE_NAME = "Dark.style";
        m.SetOptions();
        QCOMPARE(qApp->styleSheet(), QString::fromUtf8(shippedStyle("Dark.style")));
        QVERIFY(meanGrey(m.OpenBtn) < 90);
        QVERIFY(meanGrey(&m) < 90);
        QVERIFY(meanGrey(SetOptn1) < 90);
    }

    void unusableStoredStyleLeavesTheStyleInForce() {
        AppFixture app;
        TMain1& m = app.main();
        QByteArray binary;
        for (int i = 0; i < 2048; ++i)
            binary += char(i * 53 % 256);
        QVERIFY(writeFileContents(app.path("Styles/Broken.Style"), binary));
        m.STYLE_NAME = "Broken.Style";
        m.SetOptions();
        QCOMPARE(qApp->styleSheet(), QString::fromUtf8(shippedStyle("Air.Style")));
        QVERIFY(meanGrey(&m) > 180);
        QVERIFY(app.ui.errors.isEmpty());
    }
};

QTEST_MAIN(StylesTest)
#include "tst_styles.moc"
