// Window styles at start-up: the shipped styles are laid out in the working folder's Styles/
// without replacing the user's, the stored style reaches every window, and a style file that
// cannot serve leaves the style in force.
#include "AppFixture.h"
#include "FileContents.h"
#include "crop/CropPict.h"
#include "help/HelpWin.h"
#include "options/SetOptions.h"
#include "platform/style/ShippedStyles.h"
#include "platform/style/StyleManager.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPaintEvent>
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

// Counts the paints that cover the whole of a widget.
class WholePaints : public QObject {
public:
    explicit WholePaints(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint &&
            static_cast<QPaintEvent*>(event)->region().contains(m_widget->rect()))
            ++count;
        return false;
    }

private:
    QWidget* m_widget;
};

} // namespace

class StylesTest : public QObject {
    Q_OBJECT
private slots:
    void init() { setStyleInForce(QString()); }

    void firstStartLaysOutTheStylesAndAppliesAir() {
        AppFixture app;
        const QStringList files = QDir(app.path("Styles")).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files, shippedStyleNames());
        QCOMPARE(files.size(), 25);
        QCOMPARE(styleInForce(), QString::fromUtf8(shippedStyle("Air.Style")));
        QVERIFY(meanGrey(app.main().ToolBar2->OpenBtn) > 180); // Air is light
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
        QCOMPARE(styleInForce(), QString::fromUtf8(edited));
    }

    // The style is every window's: the open ones change at once, the options window with the
    // main window; a hidden window wears it when shown again, a new window from the start.
    void chosenStyleReachesEveryWindow() {
        AppFixture app;
        TMain1& m = app.main();
        QTest::mouseClick(m.ToolBar1->CropBtn, Qt::LeftButton);
        QVERIFY(CropPict1 && CropPict1->isVisible());
        m.options().STYLE_NAME = "Dark.style";
        m.SetOptions();
        QCOMPARE(styleInForce(), QString::fromUtf8(shippedStyle("Dark.style")));
        QVERIFY(meanGrey(m.ToolBar2->OpenBtn) < 90);
        QVERIFY(meanGrey(&m) < 90);
        QVERIFY(meanGrey(SetOptn1) < 90);
        QVERIFY(meanGrey(CropPict1) < 90);

        CropPict1->hide();
        m.options().STYLE_NAME = "Air.Style";
        m.SetOptions();
        QVERIFY(meanGrey(&m) > 180);
        CropPict1->show();
        QVERIFY(meanGrey(CropPict1) > 180);
        QTest::mouseClick(m.ToolBar2->HelpBtn, Qt::LeftButton);
        QVERIFY(HelpWin1 && meanGrey(HelpWin1->ToolBar1) > 180);
        HelpWin1->close();
        QTRY_VERIFY(!HelpWin1);

        m.options().STYLE_NAME = "Dark.style";
        m.SetOptions();
        QTest::mouseClick(m.ToolBar2->HelpBtn, Qt::LeftButton);
        QVERIFY(HelpWin1 && meanGrey(HelpWin1->ToolBar1) < 90);
        HelpWin1->close();
    }

    // The main window is what a style is judged by: a click in the style list has drawn it in
    // the new style by the time the click returns, before the options window repaints.
    void previewDrawsTheMainWindowAtOnce() {
        AppFixture app;
        TMain1& m = app.main();
        SetOptn1->show();
        QVERIFY(QTest::qWaitForWindowExposed(SetOptn1));
        QListWidgetItem* dark =
            SetOptn1->ListBox1->findItems("Dark.style", Qt::MatchExactly).value(0);
        QVERIFY(dark);
        const WholePaints paints(&m);
        SetOptn1->ListBox1ItemClick(dark);
        QCOMPARE(paints.count, 1);
        QVERIFY(meanGrey(&m) < 90);
        SetOptn1->hide();
    }

    void unusableStoredStyleLeavesTheStyleInForce() {
        AppFixture app;
        TMain1& m = app.main();
        QByteArray binary;
        for (int i = 0; i < 2048; ++i)
            binary += char(i * 53 % 256);
        QVERIFY(writeFileContents(app.path("Styles/Broken.Style"), binary));
        m.options().STYLE_NAME = "Broken.Style";
        m.SetOptions();
        QCOMPARE(styleInForce(), QString::fromUtf8(shippedStyle("Air.Style")));
        QVERIFY(meanGrey(&m) > 180);
        QVERIFY(app.ui.errors.isEmpty());
    }
};

QTEST_MAIN(StylesTest)
#include "tst_styles.moc"
