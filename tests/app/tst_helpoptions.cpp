// The help and options windows as the main window opens them: Options' OK applies and stores
// through the main window's options store, non-ASCII names come back at the next start, and
// help opened from the running options window stays usable.
#include "AppFixture.h"
#include "help/HelpTopics.h"
#include "help/HelpWin.h"
#include "options/SetOptions.h"
#include "platform/style/StyleManager.h"
#include "printing/PrintPict.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using namespace quillane;
using namespace quillane::test;

namespace {

const QByteArray kDarkSheet = "QWidget { color: #e0e0e0; background: #202020; }\n";

void writeStyle(const QString& path, const QByteArray& sheet) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(sheet);
}

// Runs `whileOpen` inside the options window's modal loop started by the Options button.
template <class F> void withOptionsOpen(TMain1& m, F whileOpen) {
    bool ran = false;
    QTimer::singleShot(0, SetOptn1, [&] {
        ran = true;
        whileOpen(*SetOptn1);
        if (SetOptn1->isVisible())
            SetOptn1->CancelBtnClick();
    });
    QTest::mouseClick(m.ToolBar2->OptionsBtn, Qt::LeftButton);
    QVERIFY(ran);
}

void clickItem(QListWidget* list, const QString& text) {
    QListWidgetItem* item = list->findItems(text, Qt::MatchExactly).value(0);
    QVERIFY(item);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

} // namespace

class HelpOptionsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { setStyleInForce(QString()); }

    // OK with a style clicked, a user name and a start-up path that names nothing, all with
    // characters outside ASCII: the style is in force, nothing is shown, and the next start
    // reads every value back as typed and applies the style again.
    void okStoresAndTheNextStartReadsBack() {
        WorkFolder folder;
        const QString user = QString::fromUtf8("Zoë Ærø 東京");
        const QString picture = folder.path(QString::fromUtf8("Bilder ä/Straße 写真.png"));
        {
            ProgramRun run;
            TMain1& m = run.main();
            writeStyle(m.folders().STYLE_PATH + "Dark.style", kDarkSheet);
            withOptionsOpen(m, [&](TSetOptn1& options) {
                clickItem(options.ListBox1, "Dark.style");
                QCOMPARE(styleInForce(), QString(kDarkSheet)); // the preview
                QCOMPARE(m.options().STYLE_NAME, QString("Air.Style"));
                options.TabControl1->setCurrentWidget(options.TabItem2);
                options.Edit2->setText(user);
                options.Edit1->setText(picture);
                options.TabControl1->setCurrentWidget(options.TabItem1);
                QTest::mouseClick(options.OKBtn, Qt::LeftButton);
            });
            QCOMPARE(m.options().STYLE_NAME, QString("Dark.style"));
            QVERIFY(m.CURRENT_PATH.isEmpty());
            QVERIFY(run.ui.errors.isEmpty());
        }
        setStyleInForce(QString());
        ProgramRun second;
        TMain1& m = second.main();
        QCOMPARE(m.options().STYLE_NAME, QString("Dark.style"));
        QCOMPARE(m.options().LOCAL_USER, user);
        QCOMPARE(m.options().STARTUP_PICTURE, picture);
        QCOMPARE(styleInForce(), QString(kDarkSheet));
        QVERIFY(m.CURRENT_PATH.isEmpty());
        // The list still opens on its first entry, and the fields show the stored values.
        withOptionsOpen(m, [&](TSetOptn1& options) {
            QCOMPARE(options.ListBox1->selectedItems().value(0)->text(), QString("Air.Style"));
            QCOMPARE(options.Edit2->text(), user);
            QCOMPARE(options.Edit1->text(), picture);
        });
        QVERIFY(second.ui.errors.isEmpty());
    }

    // A style clicked and then cancelled stays in force; OK on the Options tab keeps the
    // stored name and puts its style back; a start-up picture that exists is shown at once.
    void cancelKeepsThePreviewAndOkOnOptionsTabRestoresTheStoredStyle() {
        AppFixture app;
        TMain1& m = app.main();
        writeStyle(m.folders().STYLE_PATH + "Air.Style", "QWidget { color: #101010; }");
        writeStyle(m.folders().STYLE_PATH + "Dark.style", kDarkSheet);
        const QString picture = app.path("start.png");
        writePicture(picture, 40, 30);
        writeStyle(m.folders().STYLE_PATH + "Jet.Style", ""); // emptied: no style
        withOptionsOpen(m, [&](TSetOptn1& options) {
            clickItem(options.ListBox1, "Dark.style");
            clickItem(options.ListBox1, "Jet.Style"); // ignored, the preview stays
            clickItem(options.ListBox1, "Dark.style");
            QTest::mouseClick(options.CancelBtn, Qt::LeftButton);
        });
        QCOMPARE(styleInForce(), QString(kDarkSheet));
        QCOMPARE(m.options().STYLE_NAME, QString("Air.Style"));
        withOptionsOpen(m, [&](TSetOptn1& options) {
            QCOMPARE(options.ListBox1->selectedItems().value(0)->text(), QString("Dark.style"));
            options.TabControl1->setCurrentWidget(options.TabItem2);
            options.Edit1->setText(picture);
            QTest::mouseClick(options.OKBtn, Qt::LeftButton);
        });
        QCOMPARE(m.options().STYLE_NAME, QString("Air.Style"));
        QCOMPARE(styleInForce(), QString("QWidget { color: #101010; }"));
        QCOMPARE(m.CURRENT_PATH, picture);
        QVERIFY(!m.options().HGRIDLINES_FLG && !m.options().VGRIDLINES_FLG);
        QVERIFY(app.ui.errors.isEmpty());
    }

    void connectSwitchesTheLinkOn() {
        AppFixture app;
        TMain1& m = app.main();
        DeviceLink& link = m.deviceLink();
        link.TethMangr1.setEnabled(false);
        link.TetheringAppProfile1.setEnabled(false);
        withOptionsOpen(m, [&](TSetOptn1& options) {
            options.TabControl1->setCurrentWidget(options.TabItem2);
            QTest::mouseClick(options.ConnectBtn, Qt::LeftButton);
            QVERIFY(options.isVisible());
        });
        QVERIFY(link.TethMangr1.isEnabled() && link.TetheringAppProfile1.isEnabled());
    }

    // Help from every caller opens at its topic; from the running options or print window
    // the help window takes clicks while that window waits.
    void helpFromEachCaller() {
        AppFixture app;
        TMain1& m = app.main();
        m.TabControl1->setCurrentWidget(m.TabItem3);
        QTest::mouseClick(m.ToolBar2->HelpBtn, Qt::LeftButton);
        QCOMPARE(HelpWin1->memoLines(), HelpTopics::lines(3));
        QCOMPARE(HelpWin1->frameGeometry().topLeft(), m.frameGeometry().topLeft());
        HelpWin1->close();
        QTRY_VERIFY(!HelpWin1);

        withOptionsOpen(m, [&](TSetOptn1& options) {
            QTest::mouseClick(options.HelpBtn, Qt::LeftButton);
            QVERIFY(HelpWin1 && QTest::qWaitForWindowExposed(HelpWin1));
            QCOMPARE(HelpWin1->memoLines(), HelpTopics::lines(6));
            QPushButton* next = HelpWin1->NextBtn;
            QTest::mouseClick(HelpWin1->windowHandle(), Qt::LeftButton, {},
                              next->mapTo(HelpWin1, next->rect().center()));
            QCOMPARE(HelpWin1->memoLines(), HelpTopics::lines(2));
        });
        HelpWin1->close();
        QTRY_VERIFY(!HelpWin1);

        // The print window, too, leaves a help window usable while it runs.
        writePicture(app.path("shown.png"), 40, 30); // the print window prints the shown picture
        app.open(app.path("shown.png"));
        bool printRan = false;
        QTimer::singleShot(0, &m, [&] {
            printRan = true;
            const auto closeAtEnd = qScopeGuard([] { Print1->close(); }); // also on failure
            QVERIFY(Print1 && QApplication::activeModalWidget() == Print1);
            QTest::mouseClick(Print1->HelpBtn, Qt::LeftButton);
            QVERIFY(HelpWin1 && QTest::qWaitForWindowExposed(HelpWin1));
            QCOMPARE(HelpWin1->memoLines(), HelpTopics::lines(5));
            QPushButton* next = HelpWin1->NextBtn;
            QTest::mouseClick(HelpWin1->windowHandle(), Qt::LeftButton, {},
                              next->mapTo(HelpWin1, next->rect().center()));
            QCOMPARE(HelpWin1->memoLines(), HelpTopics::lines(2));
        });
        QTest::mouseClick(m.ToolBar2->PrintBtn, Qt::LeftButton);
        QVERIFY(printRan);
        HelpWin1->close();
        QTRY_VERIFY(!HelpWin1);

        QTest::mouseClick(m.ToolBar1->CropBtn, Qt::LeftButton);
        QTest::mouseClick(m.ToolBar2->HelpBtn, Qt::LeftButton); // the crop window's flag still counts
        QCOMPARE(HelpWin1->memoLines(), HelpTopics::lines(4));
        QVERIFY(!m.helpCallers().crop && !m.helpCallers().options);
    }
};

QTEST_MAIN(HelpOptionsTest)
#include "tst_helpoptions.moc"
