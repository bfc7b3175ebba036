// The help window: its stored texts and topics, the topic a new window opens at for every
// caller, contents, Previous/Next, the font step, the resize rule, one window at a time, and
// staying usable while the window that asked for help runs modally.
#include "help/CalloutPanel.h"
#include "help/HelpTopics.h"
#include "help/HelpWin.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

using namespace quillane;

namespace {

class FakeHelpHost : public HelpHost {
public:
    HelpTopics::Callers callers; // who asked for help since the last window was made
    QString tab = QStringLiteral("Pictures");
    QPoint position{70, 30};
    QString activeTabCaption() const override { return tab; }
    QPoint mainWindowPosition() const override { return position; }
};

// The help window of one test, closed and released at the end of its scope.
struct OpenHelp {
    THelpWin1* window;
    explicit OpenHelp(FakeHelpHost& host) : window(showHelpWindow(host, host.callers)) {}
    ~OpenHelp() { delete HelpWin1; }
    THelpWin1* operator->() const { return window; }
};

QPoint centreOf(QWidget* widget, QWidget* window) {
    return widget->mapTo(window, widget->rect().center());
}

// A click that goes through the window system, where a modal window blocks the others.
void clickThroughWindow(QWidget* widget) {
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centreOf(widget, window));
}

} // namespace

class HelpTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        delete HelpWin1;
        qApp->setStyleSheet(QString());
    }

    void storedTextsKeepTheirWording() {
        const QStringList& lines = HelpTopics::storedLines();
        QCOMPARE(lines.size(), 46);
        QCOMPARE(lines[0], QString("Welcome to Quillane. You can view and edit common"));
        QCOMPARE(lines[7], QString("pictures viewed in the session are help in thumnails below."));
        QCOMPARE(lines[14],
                 QString("files viewed are recored in History. The Favorites List allows you"));
        QCOMPARE(lines[33],
                 QString("cropped accoring to the rectangle. It is a good idea to save the"));
        QCOMPARE(lines[42], QString("You have several options for Oriveth. You can select"));
        QCOMPARE(lines[45], QString("when Quillane is loaded."));
        for (int empty : {13, 23, 29, 36, 42})
            QVERIFY2(lines[empty - 1].isEmpty(), qPrintable(QString::number(empty)));
    }

    void topicText_data() {
        QTest::addColumn<int>("topic");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("1 edit photos")
            << 1 << 13 << "Welcome to Quillane. You can view and edit common"
            << "";
        QTest::newRow("2 favorites")
            << 2 << 10 << "Save Files to Favorites by clicking the Favorites button. All new"
            << "";
        QTest::newRow("3 history") << 3 << 6
                                   << "Clicking the History will display a list of all digital "
                                      "photos"
                                   << "";
        QTest::newRow("4 crop")
            << 4 << 7 << "When clicking the Crop button, a small window showing coordinates of"
            << "";
        QTest::newRow("5 print shares its last, empty line")
            << 5 << 6 << "You can Print a Picture, using Quillane. Click the Print"
            << "";
        QTest::newRow("6 options starts on that line") << 6 << 5 << ""
                                                       << "when Quillane is loaded.";
    }
    // Each topic shown in a window holds exactly its range of the stored lines.
    void topicText() {
        QFETCH(int, topic);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const QStringList lines = HelpTopics::lines(topic);
        QCOMPARE(lines.size(), count);
        QCOMPARE(lines.first(), first);
        QCOMPARE(lines.last(), last);
        const HelpTopics::LineRange range = HelpTopics::range(topic);
        QCOMPARE(lines, HelpTopics::storedLines().mid(range.first - 1, count));
    }

    void numbersOutsideTheTopicsShowNothing() {
        for (int topic : {0, -1, 7, 1000})
            QVERIFY(HelpTopics::lines(topic).isEmpty());
    }

    void openingTopic_data() {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<bool>("crop");
        QTest::addColumn<bool>("print");
        QTest::addColumn<bool>("options");
        QTest::addColumn<int>("topic");
        QTest::newRow("pictures tab") << "Pictures" << false << false << false << 1;
        QTest::newRow("favorites tab") << "Favorites" << false << false << false << 2;
        QTest::newRow("history tab") << "History" << false << false << false << 3;
        QTest::newRow("crop") << "History" << true << false << false << 4;
        QTest::newRow("print") << "Favorites" << false << true << false << 5;
        QTest::newRow("options") << "Pictures" << false << false << true << 6;
        QTest::newRow("crop and print") << "Pictures" << true << true << false << 5;
        QTest::newRow("crop and options") << "History" << true << false << true << 6;
        QTest::newRow("print and options") << "Pictures" << false << true << true << 6;
        QTest::newRow("all three") << "Favorites" << true << true << true << 6;
        QTest::newRow("no tab, no caller") << "" << false << false << false << 0;
    }
    // A new window opens at its caller's topic, clears the three caller flags, keeps the
    // contents on its first entry and takes the main window's left and top.
    void openingTopic() {
        QFETCH(QString, tab);
        QFETCH(bool, crop);
        QFETCH(bool, print);
        QFETCH(bool, options);
        QFETCH(int, topic);
        QCOMPARE(HelpTopics::openingTopic(tab, {crop, print, options}), topic);

        FakeHelpHost host;
        host.tab = tab;
        host.callers.crop = crop;
        host.callers.print = print;
        host.callers.options = options;
        OpenHelp help(host);
        QCOMPARE(help->memoLines(), HelpTopics::lines(topic));
        QVERIFY(!host.callers.crop && !host.callers.print && !host.callers.options);
        QVERIFY(HELPWIN_FLG);
        QCOMPARE(help->ListBox1->currentRow(), 0);
        QCOMPARE(help->ListBox1->currentItem()->text(), QString("Edit Photos"));
        QCOMPARE(help->frameGeometry().topLeft(), host.position);
        QCOMPARE(help->windowTitle(), QString("Quillane Help"));
    }

    void oneWindowAtATimeReleasedOnClose() {
        FakeHelpHost host;
        host.tab = "Favorites";
        THelpWin1* first = showHelpWindow(host, host.callers);
        QVERIFY(first->isVisible() && HelpWin1 == first);
        // A further press only brings it forward; its flag stays set for the next window.
        host.callers.print = true;
        QCOMPARE(showHelpWindow(host, host.callers), first);
        QCOMPARE(first->memoLines(), HelpTopics::lines(2));
        QVERIFY(host.callers.print);
        QPointer<THelpWin1> closed = first;
        first->close();
        QVERIFY(!HELPWIN_FLG);
        QTRY_VERIFY(!closed);
        QVERIFY(!HelpWin1);
        THelpWin1* second = showHelpWindow(host, host.callers);
        QVERIFY(second && HELPWIN_FLG);
        QCOMPARE(second->memoLines(), HelpTopics::lines(5));
    }

    // History's help shows topic 3 while the list highlights "Edit Photos", so Next goes to
    // topic 2; Next and Previous stop at the ends of the list.
    void previousAndNextWalkTheContents() {
        FakeHelpHost host;
        host.tab = "History";
        OpenHelp help(host);
        QCOMPARE(help->memoLines(), HelpTopics::lines(3));
        const struct {
            QPushButton* button;
            int row;
            int topic;
        } steps[] = {{help->NextBtn, 1, 2},     {help->NextBtn, 2, 3},
                     {help->NextBtn, 2, 3},     {help->PreviousBtn, 1, 2},
                     {help->PreviousBtn, 0, 1}, {help->PreviousBtn, 0, 1}};
        for (const auto& step : steps) {
            QTest::mouseClick(step.button, Qt::LeftButton);
            QCOMPARE(help->ListBox1->currentRow(), step.row);
            QCOMPARE(help->memoLines(), HelpTopics::lines(step.topic));
        }
        // With no entry selected Next selects the first; Previous and a double click do nothing.
        help->ListBox1->clearSelection();
        help->ListBox1DblClick();
        help->PreviousBtnClick();
        QVERIFY(help->ListBox1->selectedItems().isEmpty());
        QCOMPARE(help->memoLines(), HelpTopics::lines(1));
        host.callers.crop = true; // only a new window looks at the flags
        help->NextBtnClick();
        QCOMPARE(help->ListBox1->selectedItems().first()->text(), QString("Edit Photos"));
        QCOMPARE(help->memoLines(), HelpTopics::lines(1));
    }

    void contentsCalloutAndListDoubleClick() {
        FakeHelpHost host;
        host.callers.options = true;
        OpenHelp help(host);
        QVERIFY(QTest::qWaitForWindowExposed(help.window));
        QVERIFY(!help->CalloutPanel1->isVisible());
        QCOMPARE(help->ContentBtn->text(), QString("Contents"));
        QTest::mouseClick(help->ContentBtn, Qt::LeftButton);
        QVERIFY(help->CalloutPanel1->isVisible());
        QCOMPARE(help->ContentBtn->text(), QString("Contents Off"));
        QStringList entries;
        for (int i = 0; i < help->ListBox1->count(); ++i)
            entries << help->ListBox1->item(i)->text();
        QCOMPARE(entries, (QStringList{"Edit Photos", "Favorites", "History"}));

        QListWidget* list = help->ListBox1;
        const QPoint history = list->visualItemRect(list->item(2)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, history);
        QCOMPARE(help->memoLines(), HelpTopics::lines(6)); // a single click shows nothing new
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, history);
        QCOMPARE(help->memoLines(), HelpTopics::lines(3));

        QTest::mouseClick(help->ContentBtn, Qt::LeftButton);
        QVERIFY(!help->CalloutPanel1->isVisible());
        QCOMPARE(help->ContentBtn->text(), QString("Contents"));
    }

    // Each double click on the text makes it a size larger, without limit, whatever size the
    // window style asks for; a new window starts again at 14 with its contents hidden.
    void doubleClickOnTextEnlargesFont() {
        qApp->setStyleSheet("QTextEdit { font-size: 30px; }");
        FakeHelpHost host;
        {
            OpenHelp help(host);
            QCOMPARE(help->Memo1->font().pixelSize(), 14);
            help->ContentBtnClick();
            for (int click = 0; click < 3; ++click)
                QTest::mouseDClick(help->Memo1->viewport(), Qt::LeftButton);
            QCOMPARE(help->memoFontSize(), 17);
            QCOMPARE(help->Memo1->font().pixelSize(), 17);
            for (int click = 0; click < 40; ++click)
                help->Memo1DblClick();
            QCOMPARE(help->Memo1->font().pixelSize(), 57);
            help->close();
        }
        QTRY_VERIFY(!HelpWin1);
        OpenHelp again(host);
        QCOMPARE(again->Memo1->font().pixelSize(), 14);
        QVERIFY(!again->CalloutPanel1->isVisible());
        QCOMPARE(again->ContentBtn->text(), QString("Contents"));
    }

    void resizePlacesNextAndContents_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("contents");
        QTest::newRow("449, half to even below") << 449 << 174 << 339;
        QTest::newRow("451, half to even above") << 451 << 176 << 341;
        QTest::newRow("designed 448") << 448 << 174 << 338;
        QTest::newRow("wide 800") << 800 << 350 << 690;
    }
    void resizePlacesNextAndContents() {
        QFETCH(int, width);
        QFETCH(int, next);
        QFETCH(int, contents);
        FakeHelpHost host;
        OpenHelp help(host);
        const int frame = help->frameGeometry().width() - help->width();
        help->resize(width - frame, help->height());
        QCOMPARE(help->frameGeometry().width(), width);
        QCOMPARE(help->NextBtn->x(), next);
        QCOMPARE(help->ContentBtn->x(), contents);
        QCOMPARE(help->PreviousBtn->x(), 18);
    }

    // A window that asks for help from inside its modal loop: modal to its own parent only,
    // the help window takes clicks and scrolls while it runs. An application-modal caller
    // would block those clicks: the second run shows that the check can fail.
    void helpTakesClicksWhileItsCallerIsModal_data() {
        QTest::addColumn<Qt::WindowModality>("modality");
        QTest::addColumn<bool>("usable");
        QTest::newRow("window modal") << Qt::WindowModal << true;
        QTest::newRow("application modal") << Qt::ApplicationModal << false;
    }
    void helpTakesClicksWhileItsCallerIsModal() {
        QFETCH(Qt::WindowModality, modality);
        QFETCH(bool, usable);
        FakeHelpHost host;
        QWidget main;
        main.show();
        QDialog caller(&main);
        caller.setWindowModality(modality);
        bool ran = false;
        QTimer::singleShot(0, &caller, [&] {
            ran = true;
            const auto endAtOnce = qScopeGuard([&] { caller.reject(); }); // also on failure
            QCOMPARE(QApplication::activeModalWidget(), &caller);
            host.callers.options = true;
            THelpWin1* help = showHelpWindow(host, host.callers);
            QVERIFY(QTest::qWaitForWindowExposed(help));
            help->resize(300, 120); // small enough to scroll
            clickThroughWindow(help->NextBtn);
            QCOMPARE(help->memoLines(), HelpTopics::lines(usable ? 2 : 6));
            QScrollBar* bar = help->Memo1->verticalScrollBar();
            QVERIFY(bar->maximum() > 0);
            // A click on the groove below the handle scrolls a page down.
            const QPoint groove(bar->width() / 2, bar->height() - bar->width() - 4);
            QTest::mouseClick(help->windowHandle(), Qt::LeftButton, {}, bar->mapTo(help, groove));
            QCOMPARE(bar->value() > 0, usable);
        });
        caller.exec();
        QVERIFY(ran);
    }
};

QTEST_MAIN(HelpTest)
#include "tst_help.moc"
