// The options window: its controls, the style list and its preview, the picture chooser,
// Connect, OK's steps and Cancel on either tab, the close that only hides, Help, placement and
// the resize rule.
#include "ExpectedStyleNames.h"
#include "TestUi.h"
#include "help/HelpTopics.h"
#include "help/HelpWin.h"
#include "options/PairedDevices.h"
#include "options/SetOptions.h"
#include "platform/link/LinkIdentity.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace quillane;
using namespace quillane::test;

namespace {

// Records what the window asks of the main window, with the state each call saw.
class FakeHost : public OptionsHost, public HelpHost {
public:
    StoredOptions main;
    HelpTopics::Callers helpCallers;
    PeerList peers;
    PinnedPeers pins; // in memory
    mutable TestUi dialogs;
    QPoint position{40, 60};
    QStringList calls;
    QString styleNameAtSetOptions;
    QString userAtSetOptions;

    StoredOptions& options() override { return main; }
    QString stylePath() const override { return QStringLiteral("/styles/"); }
    PeerList& peerList() override { return peers; }
    QString ownFingerprint() const override { return QStringLiteral("0A1B 2C3D 4E5F 6071"); }
    PinnedPeers& pinnedPeers() override { return pins; }
    Ui& ui() const override { return dialogs; }
    QPoint mainWindowPosition() const override { return position; }
    QString activeTabCaption() const override { return QStringLiteral("Pictures"); }
    bool applyStyle(const QString& path) override {
        calls << "applyStyle " + path;
        return false;
    }
    void SetOptions() override {
        calls << "SetOptions";
        styleNameAtSetOptions = main.STYLE_NAME;
        userAtSetOptions = main.LOCAL_USER;
    }
    void UpDateOptionsFile() override { calls << "UpDateOptionsFile"; }
    void connectLink() override { calls << "connectLink"; }
    void showOptionsHelp() override {
        helpCallers.options = true;
        showHelpWindow(*this, helpCallers);
    }
};

// One options window for one test, as the program keeps it: created once, shown for each
// opening and hidden by every way out.
struct Options {
    FakeHost host;
    QWidget main;
    TSetOptn1* window;
    Options() : window(new TSetOptn1(host, &main)) {}
    ~Options() { delete HelpWin1; }
    TSetOptn1* operator->() const { return window; }
    void open() {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    void click(const QString& style) {
        QListWidget* list = window->ListBox1;
        QListWidgetItem* item = list->findItems(style, Qt::MatchExactly).value(0);
        QVERIFY(item);
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(item).center());
    }
};

QStringList listTexts(QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The widgets Tab visits after `from` among those given, in the window's focus chain.
QList<QWidget*> tabChain(QWidget* from, const QList<QWidget*>& among) {
    QList<QWidget*> chain{from};
    for (QWidget* w = from->nextInFocusChain(); w != from && chain.size() < among.size();
         w = w->nextInFocusChain())
        if (among.contains(w))
            chain << w;
    return chain;
}

} // namespace

class OptionsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { qApp->setStyleSheet(QString()); }

    void controlsAsDesigned() {
        Options o;
        QCOMPARE(o->windowTitle(), QString("Quillane Options"));
        QCOMPARE(o->TabControl1->tabPosition(), QTabWidget::South);
        QCOMPARE(o->TabControl1->currentWidget(), o->TabItem1);
        QCOMPARE(o->TabControl1->tabText(0), QString("Window Styles"));
        QCOMPARE(o->TabControl1->tabText(1), QString("Options"));
        QVERIFY(o->TabControl1->tabBar()->tabRect(0).width() >= 104);
        QCOMPARE(o->TabControl1->tabBar()->tabRect(1).height(), 25);
        QCOMPARE(listTexts(o->ListBox1), kStyleNames);
        const struct {
            QWidget* widget;
            QString text;
            QRect geometry;
        } placed[] = {
            {o->Label3, "Startup Picture:", {10, 56, 115, 25}},
            {o->Label5, "Double Click Startup Picture Field to Locate.", {8, 86, 309, 15}},
            {o->Label9, "Connect to Mobile Device for Photo Transfer", {26, 128, 265, 23}},
            {o->CMBUSERS, "", {34, 150, 172, 22}},
            {o->ConnectBtn, "Connect", {223, 150, 65, 22}},
            {o->Label11, "Enter User Name Visible to other Users", {24, 176, 265, 23}},
            {o->Edit2, "", {34, 198, 247, 22}},
            {o->OKBtn, "OK", {22, 450, 65, 22}},
        };
        for (const auto& p : placed) {
            QCOMPARE(p.widget->geometry(), p.geometry);
            if (auto* label = qobject_cast<QLabel*>(p.widget))
                QCOMPARE(label->text(), p.text);
            if (auto* button = qobject_cast<QPushButton*>(p.widget))
                QCOMPARE(button->text(), p.text);
        }
        QCOMPARE(o->Edit1->pos(), QPoint(130, 58));
        QCOMPARE(o->CancelBtn->text(), QString("Cancel"));
        QCOMPARE(o->HelpBtn->text(), QString("Help"));
        QVERIFY(o->Label3->alignment() & Qt::AlignRight);
        QVERIFY(o->Label9->font().underline() && o->Label11->font().underline());
        QCOMPARE(tabChain(o->OKBtn, {o->OKBtn, o->CancelBtn, o->HelpBtn}),
                 (QList<QWidget*>{o->OKBtn, o->CancelBtn, o->HelpBtn}));
    }

    // The Options page's controls join the window when the page is first shown; Tab then
    // leads from the tab bar through its fields and on to the buttons.
    void tabLeadsThroughTheOptionsPage() {
        Options o;
        o.open();
        o->TabControl1->setCurrentWidget(o->TabItem2);
        QVERIFY(o->Edit1->isVisible());
        QCOMPARE(o->Edit1->mapTo(o->TabItem2, QPoint(0, 0)), QPoint(130, 58));
        QTabBar* bar = o->TabControl1->tabBar();
        bar->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), bar);
        QList<QWidget*> expected{o->Edit1, o->ConnectBtn, o->Edit2, o->CMBUSERS};
        for (const auto& row : o->qualityRows)
            expected << row.quality << row.lossless;
        expected << o->slideshowSeconds << o->slideshowWraps << o->PairedBtn << o->OKBtn
                 << o->CancelBtn << o->HelpBtn << bar;
        QList<QWidget*> visited;
        for (int i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget();
        }
        QCOMPARE(visited, expected);
    }

    void creationFixesPlaceAndFlag() {
        Options o;
        QVERIFY(OPTIONS_FLG);
        o.host.position = QPoint(500, 400); // the main window moves later: no effect
        o.open();
        QCOMPARE(o->frameGeometry().topLeft(), QPoint(40, 210));
        QCOMPARE(o->windowModality(), Qt::WindowModal);
    }

    void resizeRule_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("edit1");
        QTest::addColumn<int>("help");
        QTest::addColumn<int>("cancel");
        QTest::newRow("designed 320") << 320 << 130 << 225 << 128;
        QTest::newRow("321, half to even below") << 321 << 131 << 226 << 128;
        QTest::newRow("323, half to even above") << 323 << 133 << 228 << 130;
        QTest::newRow("wide 600") << 600 << 410 << 505 << 268;
    }
    void resizeRule() {
        QFETCH(int, width);
        QFETCH(int, edit1);
        QFETCH(int, help);
        QFETCH(int, cancel);
        Options o;
        o.open();
        const int frame = o->frameGeometry().width() - o->width();
        o->resize(width - frame, o->height());
        QCOMPARE(o->frameGeometry().width(), width);
        QCOMPARE(o->Edit1->width(), edit1);
        QCOMPARE(o->HelpBtn->x(), help);
        QCOMPARE(o->CancelBtn->x(), cancel);
        QCOMPARE(o->OKBtn->x(), 22);
    }

    // The list starts on "Air.Style" whatever is stored; OK there without a click stores it.
    void firstOpeningShowsAirSelected() {
        Options o;
        o.host.main.STYLE_NAME = "Copper.style";
        o.open();
        QCOMPARE(o->ListBox1->selectedItems().value(0)->text(), QString("Air.Style"));
        QTest::mouseClick(o->OKBtn, Qt::LeftButton);
        QCOMPARE(o.host.main.STYLE_NAME, QString("Air.Style"));
    }

    // A click previews the style at once and changes nothing else; Cancel writes nothing,
    // only hides, and the next opening shows the same selection with the fields refilled.
    void previewThenCancelKeepsTheSelection() {
        Options o;
        o.host.main.STYLE_NAME = "Jet.Style";
        o.host.main.LOCAL_USER = "Ann";
        o.open();
        QCOMPARE(o->Edit2->text(), QString("Ann"));
        o.click("Copper.style");
        o.click("Vapor.Style");
        QCOMPARE(o.host.calls, (QStringList{"applyStyle /styles/Copper.style",
                                            "applyStyle /styles/Vapor.Style"}));
        QCOMPARE(o.host.main.STYLE_NAME, QString("Jet.Style"));
        o->Edit2->setText("Changed");
        QTest::mouseClick(o->CancelBtn, Qt::LeftButton);
        QVERIFY(!o->isVisible());
        QCOMPARE(o.host.calls.size(), 2);
        QCOMPARE(o.host.main.LOCAL_USER, QString("Ann"));
        QVERIFY(OPTIONS_FLG);
        o.open();
        QCOMPARE(o->ListBox1->selectedItems().value(0)->text(), QString("Vapor.Style"));
        QCOMPARE(o->Edit2->text(), QString("Ann"));
        o->close(); // the window's own close only hides it too
        QVERIFY(!o->isVisible() && SetOptn1 == o.window);
    }

    void okStoresTheOptions_data() {
        QTest::addColumn<bool>("onStylesTab");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("styleName");
        QTest::addColumn<QStringList>("calls");
        const QStringList store{"SetOptions", "UpDateOptionsFile"};
        QTest::newRow("styles tab")
            << true << true << "Dark.style" << QStringList{"applyStyle /styles/Dark.style"} + store;
        QTest::newRow("styles tab, nothing selected") << true << false << "Jet.Style" << store;
        QTest::newRow("options tab") << false << true << "Jet.Style" << store;
    }
    // OK takes the style only from the styles tab, always stores false for both grid-line
    // options, takes both fields as typed, then applies and stores through the main window
    // in that order, and hides the window.
    void okStoresTheOptions() {
        QFETCH(bool, onStylesTab);
        QFETCH(bool, selected);
        QFETCH(QString, styleName);
        QFETCH(QStringList, calls);
        Options o;
        o.host.main.STYLE_NAME = "Jet.Style";
        o.host.main.HGRIDLINES_FLG = o.host.main.VGRIDLINES_FLG = true;
        o.open();
        o.click("Dark.style");
        o.host.calls.clear();
        if (!selected)
            o->ListBox1->clearSelection();
        if (!onStylesTab)
            o->TabControl1->setCurrentWidget(o->TabItem2);
        o->Edit1->setText("/no/such/picture.png");
        o->Edit2->setText("Zoë");
        o->slideshowSeconds->setValue(15);
        o->slideshowWraps->setChecked(true);
        QTest::mouseClick(o->OKBtn, Qt::LeftButton);
        QCOMPARE(o.host.calls, calls);
        QCOMPARE(o.host.main.STYLE_NAME, styleName);
        QCOMPARE(o.host.styleNameAtSetOptions, styleName);
        QCOMPARE(o.host.userAtSetOptions, QString("Zoë"));
        QCOMPARE(o.host.main.STARTUP_PICTURE, QString("/no/such/picture.png"));
        QVERIFY(!o.host.main.HGRIDLINES_FLG && !o.host.main.VGRIDLINES_FLG);
        QCOMPARE(o.host.main.slideshow.seconds, 15);
        QVERIFY(o.host.main.slideshow.wraps);
        QVERIFY(!o->isVisible());
    }

    // The quality rows show the stored choices at each opening; OK stores what they hold,
    // Cancel nothing; a lossless choice greys the quality it keeps.
    void qualityRowsShowAndStoreTheChoices() {
        Options o;
        o.host.main.SAVE_QUALITY = {{35, false}, {60, true}, {90, false}};
        o.open();
        o->TabControl1->setCurrentWidget(o->TabItem2);
        const auto& rows = o->qualityRows;
        QCOMPARE(rows[0].quality->value(), 35);
        QVERIFY(!rows[0].lossless->isChecked() && rows[0].quality->isEnabled());
        QCOMPARE(rows[1].quality->value(), 60);
        QVERIFY(rows[1].lossless->isChecked() && !rows[1].quality->isEnabled());
        QCOMPARE(rows[2].label->text(), QString("JPEG XL:"));
        QCOMPARE(rows[2].quality->accessibleName(), QString("JPEG XL quality"));
        QCOMPARE(rows[2].lossless->accessibleName(), QString("JPEG XL lossless"));
        for (const auto& row : rows)
            QVERIFY(row.quality->geometry().top() > o->Edit2->geometry().bottom());

        rows[0].lossless->click();
        rows[1].lossless->click();
        rows[2].quality->setValue(150); // clamped to the lossy range
        QTest::mouseClick(o->CancelBtn, Qt::LeftButton);
        QCOMPARE(o.host.main.SAVE_QUALITY, (SaveQualities{{35, false}, {60, true}, {90, false}}));

        o.open();
        QVERIFY(!rows[0].lossless->isChecked()); // the stored choice again
        rows[0].lossless->click();
        rows[1].lossless->click();
        rows[2].quality->setValue(150);
        QTest::mouseClick(o->OKBtn, Qt::LeftButton);
        QCOMPARE(o.host.main.SAVE_QUALITY, (SaveQualities{{35, true}, {60, false}, {99, false}}));
    }

    // The slideshow's fields show the stored settings at each opening; Cancel keeps them.
    void slideshowFieldsShowTheOptions() {
        Options o;
        o.host.main.slideshow.seconds = 7;
        o.open();
        o->TabControl1->setCurrentWidget(o->TabItem2);
        QVERIFY(o->slideshowSeconds->isVisible());
        QCOMPARE(o->slideshowSeconds->value(), 7);
        QVERIFY(!o->slideshowWraps->isChecked());
        QCOMPARE(o->slideshowSeconds->minimum(), 1);
        // Under the quality rows, clear of them and of the button below.
        QVERIFY(o->slideshowSeconds->geometry().top() >
                std::end(o->qualityRows)[-1].quality->geometry().bottom());
        QVERIFY(o->slideshowWraps->geometry().bottom() < o->PairedBtn->geometry().top());
        o->slideshowSeconds->setValue(30);
        o->slideshowWraps->setChecked(true);
        QTest::mouseClick(o->CancelBtn, Qt::LeftButton);
        QCOMPARE(o.host.main.slideshow.seconds, 7);
        QVERIFY(!o.host.main.slideshow.wraps);
        o.host.main.slideshow.wraps = true;
        o.open();
        QCOMPARE(o->slideshowSeconds->value(), 7);
        QVERIFY(o->slideshowWraps->isChecked());
    }

    // A double click on the picture field asks for a picture with the open dialog's filter,
    // leaves the entry the dialog last had, and takes the chosen path; cancel changes nothing.
    void pictureFieldDoubleClickRunsTheOpenDialog() {
        Options o;
        o.host.main.STARTUP_PICTURE = "/old.png";
        o.open();
        o->TabControl1->setCurrentWidget(o->TabItem2);
        o->OpenDialog1.filterIndex = 4;
        o.host.dialogs.openAnswers << "/pictures/new one.jpg"
                                   << "";
        QTest::mouseDClick(o->Edit1, Qt::LeftButton);
        QCOMPARE(o->Edit1->text(), QString("/pictures/new one.jpg"));
        QCOMPARE(o.host.dialogs.openDialogs.size(), 1);
        const FileDialogSettings seen = o.host.dialogs.openDialogs.first();
        QCOMPARE(
            seen.filter,
            QString("Bitmap|*.bmp;|Icon|*.ico;|Jpg|*.jpg;|Jpeg|*.jpeg;|Png|*.png;|Gif|*.gif;"
                    "|Tif|*.tif;|Wmp|*.wmp;|All Files|*.bmp;*.ico;*.jpg;*.jpeg;*.png;*.gif;"
                    "*.tif;*.wmp"
                    "|Webp|*.webp;|Avif|*.avif;|Heic|*.heic;|Heif|*.heif;|Jxl|*.jxl;"
                    "|Camera Raw|*.dng;*.cr2;*.cr3;*.nef;*.arw;*.raf;*.orf;*.rw2;|All Pictures|"
                    "*.bmp;*.ico;*.jpg;*.jpeg;*.png;*.gif;*.tif;*.wmp;*.webp;*.avif;*.heic;"
                    "*.heif;*.jxl;*.dng;*.cr2;*.cr3;*.nef;*.arw;*.raf;*.orf;*.rw2"));
        QCOMPARE(seen.filter.count('|'), 31);
        QCOMPARE(seen.filterIndex, 4);
        QTest::mouseDClick(o->Edit1, Qt::LeftButton);
        QCOMPARE(o->Edit1->text(), QString("/pictures/new one.jpg"));
        QCOMPARE(o.host.main.STARTUP_PICTURE, QString("/old.png")); // only OK stores it
    }

    void connectGoesThroughTheMainWindow() {
        Options o;
        o.open();
        o->TabControl1->setCurrentWidget(o->TabItem2);
        QTest::mouseClick(o->ConnectBtn, Qt::LeftButton);
        QCOMPARE(o.host.calls, QStringList{"connectLink"});
        QVERIFY(o->isVisible());
    }

    // Paired Devices shows this device's fingerprint to read out and the pinned peers, names
    // escaped; Forget drops the chosen pin only once the user agrees, and the list follows.
    void pairedDevicesShowAndForgetPins() {
        Options o;
        o.open();
        const QUuid kept = QUuid::createUuid(), dropped = QUuid::createUuid();
        const QByteArray keptPrint(32, '\x11'), droppedPrint(32, '\x22');
        o.host.pins.pin(kept, keptPrint, QStringLiteral("Kitchen"));
        o.host.pins.pin(dropped, droppedPrint, QStringLiteral("Old\nphone"));
        o->TabControl1->setCurrentWidget(o->TabItem2);
        QTest::mouseClick(o->PairedBtn, Qt::LeftButton);
        auto* paired = o->findChild<PairedDevices*>();
        QVERIFY(paired && paired->isVisible());
        QCOMPARE(paired->OwnFingerprint->text(), QString("0A1B 2C3D 4E5F 6071"));
        QVERIFY(paired->OwnFingerprint->isReadOnly());
        QTreeWidget* list = paired->Peers;
        QCOMPARE(list->topLevelItemCount(), 2);
        QTreeWidgetItem* old = list->findItems("Old", Qt::MatchStartsWith).value(0);
        QVERIFY(old);
        QVERIFY(!old->text(0).contains('\n'));
        QCOMPARE(old->text(1), LinkIdentity::shortForm(droppedPrint));
        QVERIFY(!paired->ForgetBtn->isEnabled());

        list->setCurrentItem(old);
        QVERIFY(paired->ForgetBtn->isEnabled());
        o.host.dialogs.answers = {false};
        QTest::mouseClick(paired->ForgetBtn, Qt::LeftButton);
        QCOMPARE(o.host.pins.peers().size(), 2);
        list->setCurrentItem(list->findItems("Old", Qt::MatchStartsWith).value(0));
        o.host.dialogs.answers = {true};
        QTest::mouseClick(paired->ForgetBtn, Qt::LeftButton);
        QCOMPARE(o.host.pins.check(dropped, droppedPrint), PinnedPeers::Verdict::Unknown);
        QCOMPARE(o.host.pins.check(kept, keptPrint), PinnedPeers::Verdict::Same);
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(0), QString("Kitchen"));
    }

    // Help from the running options window opens at the options topic, and the help window
    // takes clicks (through the window system, where modal blocking happens) meanwhile.
    void helpWorksWhileTheWindowIsModal() {
        Options o;
        o.main.show();
        bool ran = false;
        QTimer::singleShot(0, o.window, [&] {
            ran = true;
            const auto endAtOnce = qScopeGuard([&] { o->CancelBtnClick(); }); // also on failure
            QCOMPARE(QApplication::activeModalWidget(), o.window);
            QTest::mouseClick(o->HelpBtn, Qt::LeftButton);
            QVERIFY(HelpWin1 && HELPWIN_FLG);
            QVERIFY(!o.host.helpCallers.options); // used and cleared by the new help window
            QCOMPARE(HelpWin1->memoLines(), HelpTopics::lines(6));
            QVERIFY(QTest::qWaitForWindowExposed(HelpWin1));
            QPushButton* next = HelpWin1->NextBtn;
            QTest::mouseClick(HelpWin1->windowHandle(), Qt::LeftButton, {},
                              next->mapTo(HelpWin1, next->rect().center()));
            QCOMPARE(HelpWin1->memoLines(), HelpTopics::lines(2));
            QVERIFY(o->isVisible());
        });
        o->exec();
        QVERIFY(ran && !o->isVisible());
        QVERIFY(HelpWin1 && HelpWin1->isVisible()); // the help window outlives its caller
    }
};

QTEST_MAIN(OptionsWindowTest)
#include "tst_optionswindow.moc"
