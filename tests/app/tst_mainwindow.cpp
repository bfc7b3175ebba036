// The main window as the user sees it: controls, regions, the resize rule, tab order, the
// Menu button and the windows that Help, Options and Print open.
#include "AppFixture.h"
#include "platform/style/SplitterBar.h"
#include "help/HelpWin.h"
#include "options/SetOptions.h"
#include "printing/PrintPict.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace quillane;
using namespace quillane::test;

namespace {

// Looks a descendant of Main1 up by object name and type; the result is null when none matches, so
// each caller checks it with QVERIFY before use.
template <class T> T* child(const char* name) {
    return Main1->findChild<T*>(QLatin1String(name));
}

// Walks Qt's focus chain from `first` and records `count` object names: `first` is recorded as
// given, and each later step skips widgets that have no object name or take no focus, so only
// named focusable controls appear.
QStringList focusChain(QWidget* first, int count) {
    QStringList names;
    QWidget* widget = first;
    for (int i = 0; i < count; ++i) {
        names << widget->objectName();
        // The do-while steps at least once, so the widget just recorded is never recorded again.
        do {
            widget = widget->nextInFocusChain();
        } while (widget->objectName().isEmpty() || widget->focusPolicy() == Qt::NoFocus);
    }
    return names;
}

} // namespace

// Each test slot builds its own AppFixture, so every check starts from a freshly started main
// window at its designed size.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // One row per push button: object name, caption, geometry in its parent's coordinates, and the
    // enabled state at start; Send is the only row expected to start disabled.
    void buttons_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("Open") << "OpenBtn"
                              << "Open" << QRect(4, 8, 65, 22) << true;
        QTest::newRow("Undo") << "UndoBtn"
                              << "Undo" << QRect(77, 8, 65, 22) << true;
        QTest::newRow("Save") << "SaveBtn"
                              << "Save" << QRect(140, 8, 65, 22) << true;
        QTest::newRow("Favorites") << "FavoritesBtn"
                                   << "Favorites" << QRect(210, 8, 80, 22) << true;
        QTest::newRow("Print") << "PrintBtn"
                               << "Print" << QRect(296, 8, 65, 22) << true;
        QTest::newRow("Menu") << "MenuBtn"
                              << "Menu" << QRect(368, 8, 56, 22) << true;
        QTest::newRow("Send") << "SendPictBtn"
                              << "Send" << QRect(430, 8, 45, 22) << false;
        QTest::newRow("Camera") << "CameraBtn"
                                << "Camera" << QRect(482, 8, 65, 22) << true;
        // The picture buttons form a column at x 20, each 26 pixels below the last (204, 230, 256,
        // 282).
        QTest::newRow("Crop") << "CropBtn"
                              << "Crop" << QRect(20, 204, 80, 22) << true;
        QTest::newRow("Flip") << "FlipBtn"
                              << "Flip" << QRect(20, 230, 80, 22) << true;
        QTest::newRow("Invert") << "InvertBtn"
                                << "Invert" << QRect(20, 256, 80, 22) << true;
        QTest::newRow("Mono") << "MonoBtn"
                              << "Mono" << QRect(20, 282, 80, 22) << true;
    }
    // Runs once per data row; a new fixture per row means each geometry is read from an untouched
    // layout.
    void buttons() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QRect, geometry);
        QFETCH(bool, enabled);
        AppFixture app;
        auto* button = child<QPushButton>(qPrintable(name));
        QVERIFY(button);
        QCOMPARE(button->text(), text);
        QCOMPARE(button->geometry(), geometry);
        QCOMPARE(button->isEnabled(), enabled);
    }

    // Float ranges and the y of each slider; the sliders share x 6, width 110 and height 19, which
    // sliders() checks directly.
    void sliders_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<float>("minimum");
        QTest::addColumn<float>("maximum");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("y");
        QTest::newRow("contrast") << "TrackBar1" << 0.f << 2.f << "Contrast" << 10;
        QTest::newRow("brightness") << "TrackBar2" << -1.f << 1.f << "Brightness" << 48;
        QTest::newRow("hue") << "HueTrackBar1" << -1.f << 1.f << "Hue" << 88;
        QTest::newRow("blur") << "TrackBar3" << 0.01f << 10.f << "Blur" << 124;
        QTest::newRow("rotate") << "TrackBar4" << 0.f << 360.f << "Rotate" << 164;
    }
    void sliders() {
        QFETCH(QString, name);
        QFETCH(float, minimum);
        QFETCH(float, maximum);
        QFETCH(QString, label);
        QFETCH(int, y);
        AppFixture app;
        auto* slider = child<FloatSlider>(qPrintable(name));
        QVERIFY(slider);
        QCOMPARE(slider->minimum(), minimum);
        QCOMPARE(slider->maximum(), maximum);
        QCOMPARE(slider->geometry(), QRect(6, y, 110, 19));
        // A slider passes if some QLabel beside it has the expected text, the slider's width of
        // 110, and a y below the slider's own top.
        const auto labels = slider->parentWidget()->findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [&](QLabel* l) {
            return l->text() == label && l->width() == 110 && l->y() > y;
        }));
    }

    // The regions tile the 781 by 500 design size: 656 + 5 + 120 = 781 across, and 45 + 319 = 364,
    // + 11 = 375, + 125 = 500 down, with a 5-pixel gap under ToolBar2's 40.
    void regionsAtDesignSize() {
        AppFixture app;
        TMain1& m = app.main();
        QCOMPARE(m.ToolBar2->geometry(), QRect(0, 0, 781, 40));
        QCOMPARE(m.ScrollBox1->geometry(), QRect(0, 45, 656, 319));
        QCOMPARE(m.Splitter2->geometry(), QRect(656, 45, 5, 319));
        QCOMPARE(m.ToolBar1->geometry(), QRect(661, 45, 120, 319));
        QCOMPARE(m.Splitter3->geometry(), QRect(0, 364, 781, 11));
        QCOMPARE(m.TabControl1->geometry(), QRect(0, 375, 781, 125));
        QCOMPARE(m.TabControl1->currentWidget(), m.TabItem1);
        const QStringList tabs{m.TabControl1->tabText(0), m.TabControl1->tabText(1),
                               m.TabControl1->tabText(2)};
        QCOMPARE(tabs, (QStringList{"Pictures", "Favorites", "History"}));
        // Tab heights must match exactly, but widths are only lower bounds, since text metrics can
        // widen a tab.
        const int widths[] = {72, 78, 67};
        for (int tab = 0; tab < 3; ++tab) {
            const QRect rect = m.TabControl1->tabBar()->tabRect(tab);
            QCOMPARE(rect.height(), 27);
            QVERIFY(rect.width() >= widths[tab]);
        }
        // The copies behind the view are the session's data, not hidden picture widgets.
        QCOMPARE(m.findChildren<PictureControl*>().size(), 1);
        // The crop window made at start-up placed the crop frame, without area: no picture.
        QCOMPARE(m.ScrollBox1->Rectangle1->size(), QSize(0, 0));
    }

    // Sizes here are outer sizes: resize() sets the client size, so the frame's extra width and
    // height are subtracted first.
    void resizeRule() {
        AppFixture app;
        TMain1& m = app.main();
        // The rule works on the outer size, frame included.
        const QSize frame = m.frameGeometry().size() - m.size();
        // With the frame removed, the outer size becomes exactly 797 by 539.
        m.resize(QSize(797, 539) - frame);
        QCOMPARE(m.frameGeometry().size(), QSize(797, 539));
        QCOMPARE(m.ToolBar2->OptionsBtn->x(), 613);
        QCOMPARE(m.ToolBar2->HelpBtn->x(), 707);
        QCOMPARE(m.Image1->designSize(), QSize(547, 289));
        // Too small a window gives the picture no area, not a negative size.
        m.resize(QSize(200, 200) - frame);
        // At 200 by 200 the computed picture area would be negative, so it is expected clamped to
        // zero.
        QCOMPARE(m.Image1->designSize(), QSize(0, 0));
    }

    // The expected lists give the focus order, which differs from the left-to-right order of the
    // buttons.
    void tabOrder() {
        AppFixture app;
        TMain1& m = app.main();
        QCOMPARE(focusChain(m.ToolBar2->OpenBtn, 10),
                 (QStringList{"OpenBtn", "SaveBtn", "HelpBtn", "FavoritesBtn", "OptionsBtn",
                              "SendPictBtn", "CameraBtn", "PrintBtn", "UndoBtn", "MenuBtn"}));
        QCOMPARE(focusChain(m.ToolBar1->TrackBar1, 9),
                 (QStringList{"TrackBar1", "TrackBar2", "HueTrackBar1", "TrackBar3", "FlipBtn",
                              "InvertBtn", "CropBtn", "TrackBar4", "MonoBtn"}));
    }

    // The grids join their tabs when first shown; Tab still leads from the tab bar into the
    // grid of the tab chosen.
    void tabLeadsFromTheTabBarIntoTheGrid() {
        AppFixture app;
        TMain1& m = app.main();
        QTabBar* bar = m.TabControl1->tabBar();
        // Tab 1 holds Grid1 and tab 2 holds Grid2; choosing the tab first is what shows the grid
        // and sizes it to the page.
        for (auto [index, grid] : {std::pair{1, m.Grid1}, std::pair{2, m.Grid2}}) {
            m.TabControl1->setCurrentIndex(index);
            QVERIFY(grid->isVisible());
            QCOMPARE(grid->size(), m.TabControl1->currentWidget()->size());
            bar->setFocus();
            // QTRY polls while events run, because focus may land on the bar only after the event
            // loop has turned.
            QTRY_COMPARE(QApplication::focusWidget(), bar);
            QTest::keyClick(bar, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), grid);
        }
    }

    // The separators are plain actions whose text is a run of dashes (20, 12 and 17 long), so they
    // are compared as text like the rest.
    void popupMenuItems() {
        AppFixture app;
        QStringList texts;
        for (QAction* action : app.main().Catalogue->PopupMenu1->actions())
            texts << action->text();
        QCOMPARE(texts, (QStringList{"Edit Description", QString(20, '-'), "Delete", "Delete All",
                                     QString(12, '-'), "Sort by Name", "Sort by Date",
                                     QString(17, '-'), "Help", "Picture Information"}));
    }

    // The Pictures tab opens nothing, while Favorites and History each record one pop-up at the
    // frame's top-left plus (150, 200), taken after the move.
    void menuButtonFollowsTabAndWindow() {
        AppFixture app;
        TMain1& m = app.main();
        QTest::mouseClick(m.ToolBar2->MenuBtn, Qt::LeftButton);
        QVERIFY(app.ui.popups.isEmpty()); // Pictures tab: nothing
        m.move(300, 120);
        for (QWidget* tab : {m.TabItem2, m.TabItem3}) {
            m.TabControl1->setCurrentWidget(tab);
            QTest::mouseClick(m.ToolBar2->MenuBtn, Qt::LeftButton);
        }
        const QPoint expected = m.frameGeometry().topLeft() + QPoint(150, 200);
        QCOMPARE(app.ui.popups, (QList<QPoint>{expected, expected}));
    }

    // HELPWIN_FLG drops as soon as the window closes, but HelpWin1 is cleared only once the window
    // is released, hence the polling.
    void helpWindowOnlyOnce() {
        AppFixture app;
        TMain1& m = app.main();
        QTest::mouseClick(m.ToolBar2->HelpBtn, Qt::LeftButton);
        THelpWin1* first = HelpWin1;
        QVERIFY(first && HELPWIN_FLG && first->isVisible());
        QTest::mouseClick(m.ToolBar2->HelpBtn, Qt::LeftButton);
        QCOMPARE(HelpWin1, first);
        first->close();
        QVERIFY(!HELPWIN_FLG);
        QTRY_VERIFY(!HelpWin1);       // released after its close event
        m.Catalogue->Help->trigger(); // the pop-up menu's Help opens a new one
        QVERIFY(HelpWin1 && HELPWIN_FLG);
    }

    // The click starts the options window's modal loop; the zero-delay timer runs inside it and
    // closes the window, and the timer's context object drops the call if that window is gone.
    void optionsWindowIsKept() {
        AppFixture app;
        TMain1& m = app.main();
        TSetOptn1* options = SetOptn1;
        QTimer::singleShot(0, options, [options] { options->close(); });
        QTest::mouseClick(m.ToolBar2->OptionsBtn, Qt::LeftButton);
        QVERIFY(m.helpCallers().options && OPTIONS_FLG);
        // Closing only hides the options window, so the same pointer stays in SetOptn1.
        QCOMPARE(SetOptn1, options); // hidden, not released
        QVERIFY(!options->isVisible());
    }

    // A picture must be shown before Print will open; each press queues its own closing timer,
    // because the click returns only after the modal print window ends.
    void eachPrintPressMakesAFreshWindow() {
        AppFixture app;
        TMain1& m = app.main();
        writePicture(app.path("p.png"), 32, 32); // the window prints the picture shown
        app.open(app.path("p.png"));
        QList<TPrint1*> seen;
        for (int press = 0; press < 2; ++press) {
            QTimer::singleShot(0, &m, [&] {
                seen << Print1;
                QVERIFY(PRINT_FLG);
                Print1->close();
            });
            QTest::mouseClick(m.ToolBar2->PrintBtn, Qt::LeftButton);
            // PRINT_FLG is already clear when the click returns, but Print1 becomes null only
            // after the window is released.
            QVERIFY(!PRINT_FLG);
            QTRY_VERIFY(!Print1);
        }
        // Two entries prove the closing lambda ran once per press.
        QCOMPARE(seen.size(), 2);
        QVERIFY(m.helpCallers().print);
    }
};

// QTEST_MAIN creates the application object and runs every private slot; a slot with a _data
// partner runs once per row.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
