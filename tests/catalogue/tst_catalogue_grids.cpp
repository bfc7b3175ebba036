// The catalogue grids and their menu through the real main window: a picked row shows its
// picture, Delete and Delete All ask first and act on the active tab's table, the sorts
// reorder one table, Edit Description allows editing the favourites grid only, a gesture on
// the favourites grid opens the menu, and a history of 100,000 rows opens and scrolls.
#include "CatalogueFixture.h"
#include "FileContents.h"

#include "platform/table/TableModel.h"

#include <QApplication>
#include <QGestureEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace quillane;
using namespace quillane::test;

namespace {

// Any tab name other than "favorites" picks the history page, and so do gridOf and fileOf below;
// the data rows only ever pass "favorites" or "history".
QWidget* tabOf(TMain1& m, const QString& tab) {
    return tab == "favorites" ? m.TabItem2 : m.TabItem3;
}
QTableView* gridOf(TMain1& m, const QString& tab) {
    return tab == "favorites" ? m.Grid1 : m.Grid2;
}
QString fileOf(const QString& tab) {
    return tab == "favorites" ? "Favorites.cds" : "History.cds";
}

// Rows added in an order that differs from the order by path and from the order by name.
const QStringList kAdded{"/p/b/zz.png", "/p/c/aa.png", "/p/a/mm.png"};
// kAdded ordered by full path, which is how the favourites grid first opens (the sort test checks
// this before any command).
const QStringList kByPath{"/p/a/mm.png", "/p/b/zz.png", "/p/c/aa.png"};
// kAdded ordered by file name alone: aa.png, mm.png, zz.png, whatever their folders.
const QStringList kByName{"/p/c/aa.png", "/p/a/mm.png", "/p/b/zz.png"};

} // namespace

// Each test builds its files in a work folder before the program run is made, so the main window
// opens them at start-up, then acts through the catalogue menu's actions or grid clicks and checks
// the grids, the tables behind them and the bytes on disk.
class CatalogueGridsTest : public QObject {
    Q_OBJECT
private slots:
    // One row per tab, so the same steps run against Grid1 and Grid2.
    void pickingARowShowsItsPicture_data() {
        QTest::addColumn<QString>("tab");
        QTest::newRow("favourites") << "favorites";
        QTest::newRow("history") << "history";
    }
    // The two pictures have different sizes, 10x10 and 12x12, so the loaded size tells which file
    // was actually shown.
    void pickingARowShowsItsPicture() {
        QFETCH(QString, tab);
        WorkFolder folder;
        const QStringList pictures{folder.path("a.png"), folder.path("b.png")};
        writePicture(pictures[0], 10, 10, 1);
        writePicture(pictures[1], 12, 12, 2);
        writeCatalogue(folder.path(fileOf(tab)), pictures);
        ProgramRun run;
        TMain1& m = run.main();
        QTableView* grid = gridOf(m, tab);
        // clickRow needs the grid's tab to be the active one, or its cells have no place on
        // screen.
        m.TabControl1->setCurrentWidget(tabOf(m, tab));
        // The program selected the first row; it loaded nothing.
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(m.WKIMG_COUNT, 0);

        // Row 1 holds b.png, the 12x12 picture; after the click the path, title, loaded size and
        // picture list all follow it.
        clickRow(grid, 1);
        QCOMPARE(m.CURRENT_PATH, pictures[1]);
        QCOMPARE(m.windowTitle(), " Quillane - " + pictures[1]);
        QCOMPARE(m.session().asLoaded().size(), QSize(12, 12));
        QCOMPARE(m.ListBox1->count(), 1);
        // Grid1 is backed by ClientDataSet1 and Grid2 by ClientDataSet2; the backing table must
        // stand on the clicked row too.
        QCOMPARE(gridOf(m, tab) == m.Grid1 ? m.ClientDataSet1->text(cataloguefield::Path)
                                           : m.ClientDataSet2->text(cataloguefield::Path),
                 pictures[1]);
        clickRow(grid, 0);
        QCOMPARE(m.CURRENT_PATH, pictures[0]);
        // One count per picture loaded: b.png then a.png gives 2.
        QCOMPARE(m.WKIMG_COUNT, 2);
        // Showing a catalogue row records no history.
        QCOMPARE(rowsInFile(folder.path("History.cds")).size(), tab == "history" ? 2 : 0);
        QVERIFY(run.ui.errors.isEmpty());
    }

    // A click on the row the program selected shows it too; a click on the row already
    // shown does not load it again.
    void clickOnTheProgramsRowShowsIt() {
        WorkFolder folder;
        const QString picture = folder.path("a.png");
        writePicture(picture, 10, 10);
        writeCatalogue(folder.path("Favorites.cds"), {picture});
        ProgramRun run;
        TMain1& m = run.main();
        m.TabControl1->setCurrentWidget(m.TabItem2);
        clickRow(m.Grid1, 0);
        QCOMPARE(m.CURRENT_PATH, picture);
        QCOMPARE(m.WKIMG_COUNT, 1);
        // The second click lands on the row already shown, so the count stays at 1.
        clickRow(m.Grid1, 0);
        QCOMPARE(m.WKIMG_COUNT, 1);
    }

    // The catalogue holds paths with no files behind them; picking one reports the load error and
    // leaves CURRENT_PATH empty.
    void pickingARowWhosePictureIsGoneShowsTheLoadError() {
        WorkFolder folder;
        writeCatalogue(folder.path("Favorites.cds"), {"/p/a.png", "/p/gone.png"});
        ProgramRun run;
        TMain1& m = run.main();
        m.TabControl1->setCurrentWidget(m.TabItem2);
        clickRow(m.Grid1, 1);
        QCOMPARE(run.ui.errors, QStringList{"Loading bitmap failed (/p/gone.png)."});
        QVERIFY(m.CURRENT_PATH.isEmpty());
    }

    // Both tabs, each with a yes and a no answer to the question.
    void deleteAsksFirst_data() {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<bool>("yes");
        QTest::newRow("favourites, yes") << "favorites" << true;
        QTest::newRow("favourites, no") << "favorites" << false;
        QTest::newRow("history, yes") << "history" << true;
        QTest::newRow("history, no") << "history" << false;
    }
    // Both files hold the same three rows, so any change to the wrong file shows up in its bytes.
    void deleteAsksFirst() {
        QFETCH(QString, tab);
        QFETCH(bool, yes);
        WorkFolder folder;
        writeCatalogue(folder.path("Favorites.cds"), kAdded);
        writeCatalogue(folder.path("History.cds"), kAdded);
        ProgramRun run;
        TMain1& m = run.main();
        QTableView* grid = gridOf(m, tab);
        m.TabControl1->setCurrentWidget(tabOf(m, tab));
        const QStringList before = shown(grid);
        const QString target = before[1];
        // Moving the table's row through the model makes row 1 the one Delete acts on without a
        // click that would load a picture.
        QVERIFY(static_cast<TableModel*>(grid->model())->makeCurrent(1));
        // Byte snapshots: a "no" must leave the active file as it was, and either answer must
        // leave the other file as it was.
        const QByteArray fileBefore = fileContents(folder.path(fileOf(tab)));
        const QString other = tab == "favorites" ? "History.cds" : "Favorites.cds";
        const QByteArray otherBefore = fileContents(folder.path(other));

        // The answer is queued before the command, since the question is answered from
        // run.ui.answers as it is asked.
        run.ui.answers << yes;
        m.Catalogue->MnuDelete->trigger();
        // The question names only the file name: on favourites row 1 is /p/b/zz.png, giving
        // zz.png; on history it is /p/c/aa.png, giving aa.png.
        const QString name = target.section('/', -1);
        QCOMPARE(run.ui.questions,
                 QStringList{"Warning: Do You want to Delete: " + name + " from the List ?"});
        if (yes) {
            QStringList expected = before;
            expected.removeAt(1);
            QCOMPARE(shown(grid), expected);
            QVERIFY(!pathsInFile(folder.path(fileOf(tab))).contains(target));
            // Three rows less the deleted one leaves 2 in the file.
            QCOMPARE(pathsInFile(folder.path(fileOf(tab))).size(), 2);
            // The row after the deleted one is current and selected.
            QCOMPARE(grid->currentIndex().row(), 1);
        } else {
            QCOMPARE(shown(grid), before);
            QCOMPARE(fileContents(folder.path(fileOf(tab))), fileBefore);
        }
        QCOMPARE(fileContents(folder.path(other)), otherBefore);
        QVERIFY(run.ui.errors.isEmpty());
    }

    // With no files written, the favourites list is empty: the question is still asked, with an
    // empty name between the two spaces, and then one error follows.
    void deleteOnAnEmptyListIsRefused() {
        AppFixture app;
        TMain1& m = app.main();
        m.TabControl1->setCurrentWidget(m.TabItem2);
        m.Catalogue->MnuDelete->trigger();
        QCOMPARE(app.ui.questions, QStringList{"Warning: Do You want to Delete:  from the List ?"});
        QCOMPARE(app.ui.errors.size(), 1);
        QVERIFY(rowsInFile(app.path("Favorites.cds")).isEmpty());
    }

    // The Delete All question names the list of the active tab.
    void deleteAllEmptiesOnlyTheActiveList_data() {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("question");
        const QString favorites = "Warning: Do You want to Delete all Favorites from the List ?";
        const QString history = "Warning: Do You want to Delete all History from the List ?";
        QTest::newRow("favourites, yes") << "favorites" << true << favorites;
        QTest::newRow("favourites, no") << "favorites" << false << favorites;
        QTest::newRow("history, yes") << "history" << true << history;
        QTest::newRow("history, no") << "history" << false << history;
    }
    // Both lists hold three rows; only the active one may lose them.
    void deleteAllEmptiesOnlyTheActiveList() {
        QFETCH(QString, tab);
        QFETCH(bool, yes);
        QFETCH(QString, question);
        WorkFolder folder;
        writeCatalogue(folder.path("Favorites.cds"), kAdded);
        writeCatalogue(folder.path("History.cds"), kAdded);
        ProgramRun run;
        TMain1& m = run.main();
        m.TabControl1->setCurrentWidget(tabOf(m, tab));
        const QString other = tab == "favorites" ? "History.cds" : "Favorites.cds";
        const QByteArray fileBefore = fileContents(folder.path(fileOf(tab)));
        const QByteArray otherBefore = fileContents(folder.path(other));
        run.ui.answers << yes;
        m.Catalogue->mnuDelAll->trigger();
        QCOMPARE(run.ui.questions, QStringList{question});
        if (yes) {
            QVERIFY(pathsInFile(folder.path(fileOf(tab))).isEmpty());
            QCOMPARE(gridOf(m, tab)->model()->rowCount(), 0);
        } else {
            QCOMPARE(fileContents(folder.path(fileOf(tab))), fileBefore);
            // A "no" keeps all three rows of kAdded in the grid.
            QCOMPARE(gridOf(m, tab)->model()->rowCount(), 3);
        }
        QCOMPARE(fileContents(folder.path(other)), otherBefore);
        // The other file keeps its three rows, checked by count as well as by bytes.
        QCOMPARE(pathsInFile(folder.path(other)).size(), 3);
        QVERIFY(run.ui.errors.isEmpty());
    }

    // The expected orders of both grids after the command: favourites start by path and history in
    // order of adding, and only the active tab's grid changes.
    void sortsReorderTheActiveListOnly_data() {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("command"); // "name" or "date"
        QTest::addColumn<QStringList>("favorites");
        QTest::addColumn<QStringList>("history");
        QTest::newRow("favourites by name") << "favorites"
                                            << "name" << kByName << kAdded;
        QTest::newRow("favourites by date") << "favorites"
                                            << "date" << kAdded << kAdded;
        QTest::newRow("history by name") << "history"
                                         << "name" << kByPath << kByName;
        QTest::newRow("history by date") << "history"
                                         << "date" << kByPath << kAdded;
    }
    void sortsReorderTheActiveListOnly() {
        QFETCH(QString, tab);
        QFETCH(QString, command);
        QFETCH(QStringList, favorites);
        QFETCH(QStringList, history);
        WorkFolder folder;
        writeCatalogue(folder.path("Favorites.cds"), kAdded);
        writeCatalogue(folder.path("History.cds"), kAdded);
        ProgramRun run;
        TMain1& m = run.main();
        QCOMPARE(shown(m.Grid1), kByPath);
        QCOMPARE(shown(m.Grid2), kAdded);
        m.TabControl1->setCurrentWidget(tabOf(m, tab));
        (command == "name" ? m.Catalogue->MenuItem2 : m.Catalogue->MenuItem3)->trigger();
        QCOMPARE(shown(m.Grid1), favorites);
        QCOMPARE(shown(m.Grid2), history);
        // A sort leaves its grid on the first row without loading that row's picture.
        QCOMPARE(gridOf(m, tab)->currentIndex().row(), 0);
        QVERIFY(m.CURRENT_PATH.isEmpty()); // the reopening loaded nothing
        // The files keep their rows; no order is stored in them.
        QCOMPARE(pathsInFile(folder.path("Favorites.cds")), kAdded);
        QCOMPARE(pathsInFile(folder.path("History.cds")), kAdded);
        QVERIFY(run.ui.errors.isEmpty());
    }

    // A new list's grid stays detached across a sort, until its first row.
    void detachedGridStaysDetachedAcrossSort() {
        // No history file exists, so the history list starts empty and its grid detached.
        AppFixture app;
        TMain1& m = app.main();
        m.TabControl1->setCurrentWidget(m.TabItem3);
        m.Catalogue->MenuItem2->trigger();
        // A grid with no columns is still detached after the sort, although its table is open.
        QCOMPARE(m.Grid2->model()->columnCount(), 0);
        QVERIFY(m.ClientDataSet2->isOpen());
        // Recording one history row gives the list its first row, which attaches the grid.
        m.CURRENT_PATH = "/p/a.png";
        m.UpDateHistory();
        QCOMPARE(shown(m.Grid2), QStringList{"/p/a.png"});
        QVERIFY(app.ui.errors.isEmpty());
    }

    // The tab is never changed, so the commands run with the tab the window opens on; none asks a
    // question or changes the grid or the file.
    void picturesTabOffersNoCommands() {
        WorkFolder folder;
        writeCatalogue(folder.path("Favorites.cds"), kAdded);
        ProgramRun run;
        TMain1& m = run.main();
        const QByteArray before = fileContents(folder.path("Favorites.cds"));
        for (QAction* command : {m.Catalogue->MnuDelete, m.Catalogue->mnuDelAll,
                                 m.Catalogue->MenuItem2, m.Catalogue->MenuItem3})
            command->trigger();
        QVERIFY(run.ui.questions.isEmpty());
        QCOMPARE(shown(m.Grid1), kByPath);
        QCOMPARE(fileContents(folder.path("Favorites.cds")), before);
    }

    // Edit Description, from whatever tab, allows editing the favourites grid (every column
    // but the ID) and puts its current cell in the Description column; an edit is in the file
    // when it is committed.
    void editDescriptionAllowsEditingTheFavouritesGrid() {
        WorkFolder folder;
        writeCatalogue(folder.path("Favorites.cds"), kAdded);
        writeCatalogue(folder.path("History.cds"), kAdded);
        ProgramRun run;
        TMain1& m = run.main();
        // The window must be active for the grid to take focus and receive the typed keys.
        QApplication::setActiveWindow(&m);
        auto editable = [](QTableView* grid, int column) {
            return bool(grid->model()->flags(grid->model()->index(0, column)) & Qt::ItemIsEditable);
        };
        // Editing is off until Edit Description runs.
        QVERIFY(!editable(m.Grid1, cataloguefield::Description));
        m.TabControl1->setCurrentWidget(m.TabItem3);
        m.Catalogue->mnuEditDesc->trigger();
        QVERIFY(editable(m.Grid1, cataloguefield::Description));
        QVERIFY(editable(m.Grid1, cataloguefield::Path));
        QVERIFY(!editable(m.Grid1, cataloguefield::ID));
        QVERIFY(!editable(m.Grid2, cataloguefield::Description));
        // The favourites grid stands on row 0, Description column, though the history tab is the
        // active one.
        QCOMPARE(m.Grid1->currentIndex(), m.Grid1->model()->index(0, cataloguefield::Description));
        QCOMPARE(m.TabControl1->currentWidget(), m.TabItem3); // the tab stays

        // Typing on the favourites tab edits the Description cell.
        m.TabControl1->setCurrentWidget(m.TabItem2);
        m.Catalogue->mnuEditDesc->trigger();
        QTRY_COMPARE(QApplication::focusWidget(), m.Grid1);
        // The key that opens the editor becomes its first character, so "unny" completes "Sunny".
        QTest::keyClick(m.Grid1, 'S'); // the first key opens the editor
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClicks(editor, "unny");
        QTest::keyClick(editor, Qt::Key_Return);
        // Waiting until no editor is visible means Return has committed the edit.
        QTRY_VERIFY(!m.Grid1->findChild<QLineEdit*>() ||
                    !m.Grid1->findChild<QLineEdit*>()->isVisible());
        // Grid row 0 by path is /p/a/mm.png, which was added third, so its row in the file is
        // index 2.
        QCOMPARE(rowsInFile(folder.path("Favorites.cds"))[2].description, QString("Sunny"));
        QCOMPARE(shown(m.Grid1, cataloguefield::Description)[0], QString("Sunny"));
        QVERIFY(m.CURRENT_PATH.isEmpty());
        QVERIFY2(run.ui.errors.isEmpty(), qPrintable(run.ui.errors.join("; ")));
    }

    // No files and no click: the favourites grid is detached when Edit Description runs.
    void editDescriptionOnADetachedGridShowsTheColumnError() {
        AppFixture app;
        TMain1& m = app.main();
        m.Catalogue->mnuEditDesc->trigger();
        QCOMPARE(app.ui.errors.size(), 1);
        // The error text is checked only for this fragment, printed in full if the check fails.
        QVERIFY2(app.ui.errors.first().contains("Column index 2"),
                 qPrintable(app.ui.errors.first()));
        // Editing is allowed from now on all the same.
        m.CURRENT_PATH = "/p/a.png";
        // With CURRENT_PATH set, the favourites grid gets a row 0, whose flags then show editing
        // still allowed.
        m.FavoritesBtnClick();
        QVERIFY(m.Grid1->model()->flags(m.Grid1->model()->index(0, cataloguefield::Name)) &
                Qt::ItemIsEditable);
    }

    // The fake ui records where each popup opens and, through onPopup, which menu it shows.
    void gestureOnTheFavouritesGridOpensTheMenu() {
        AppFixture app;
        TMain1& m = app.main();
        QMenu* shownMenu = nullptr;
        app.ui.onPopup = [&](QMenu* menu) { shownMenu = menu; };
        QPinchGesture gesture;
        QGestureEvent event({&gesture});
        // The pinch gesture goes to the viewport, where the grid's gesture handling is reached.
        QApplication::sendEvent(m.Grid1->viewport(), &event);
        // The menu opens at 200, 200, as recorded by the fake ui.
        QCOMPARE(app.ui.popups, QList<QPoint>{QPoint(200, 200)});
        QCOMPARE(shownMenu, m.Catalogue->PopupMenu1);
        // The history grid has no gesture handler.
        QGestureEvent other({&gesture});
        QApplication::sendEvent(m.Grid2->viewport(), &other);
        QCOMPARE(app.ui.popups.size(), 1);
    }

    // The commands carry the style's icons once the menu shows (they are read then, not at
    // start-up); the separator lines carry none.
    void menuShowsItsIcons() {
        // The menu is popped up for real so its icons are read; it is hidden at the end so it does
        // not stay open.
        AppFixture app;
        CatalogueCommands& commands = *app.main().Catalogue;
        commands.PopupMenu1->popup(QPoint(10, 10));
        for (QAction* action : {commands.mnuEditDesc, commands.MnuDelete, commands.mnuDelAll,
                                commands.MenuItem2, commands.MenuItem3, commands.Help})
            QVERIFY2(!action->icon().isNull(), qPrintable(action->objectName()));
        // The three separator lines must have no icon.
        for (QAction* line : {commands.MenuItem5, commands.MenuItem1, commands.MenuItem4})
            QVERIFY2(line->icon().isNull(), qPrintable(line->objectName()));
        commands.PopupMenu1->hide();
    }

    // A long history opens at once and scrolls to its end; a new row is selected at the end.
    void historyOf100000RowsOpensAndScrolls() {
        // The file is built directly through a Table inside a block, so it is committed and closed
        // before the program opens it.
        constexpr int kRows = 100000;
        WorkFolder folder;
        {
            Table table;
            table.setFileName(folder.path("History.cds"));
            table.create(catalogueFields());
            // The rows are appended inside one TableBatch and committed together.
            TableBatch batch(table);
            for (int i = 1; i <= kRows; ++i)
                appendCatalogueRow(table, catalogueRecordFor(QStringLiteral("/h/%1.jpg").arg(i),
                                                             u'/', QDateTime::currentDateTime(),
                                                             QLocale::system()));
            batch.commit();
        }
        ProgramRun run;
        TMain1& m = run.main();
        m.TabControl1->setCurrentWidget(m.TabItem3);
        // Every row reaches the model; the first is /h/1.jpg, added first.
        QCOMPARE(m.Grid2->model()->rowCount(), kRows);
        QCOMPARE(m.Grid2->model()->data(m.Grid2->model()->index(0, cataloguefield::Path)),
                 QVariant("/h/1.jpg"));
        m.Grid2->scrollToBottom();
        QCOMPARE(m.Grid2->verticalScrollBar()->value(), m.Grid2->verticalScrollBar()->maximum());
        // The row under a point two pixels above the viewport's lower edge is the last visible
        // row; after scrolling to the bottom it must be index 99999, holding /h/100000.jpg.
        const int bottom = m.Grid2->rowAt(m.Grid2->viewport()->height() - 2);
        QCOMPARE(bottom, kRows - 1);
        QCOMPARE(m.Grid2->model()->data(m.Grid2->model()->index(bottom, cataloguefield::Path)),
                 QVariant(QStringLiteral("/h/%1.jpg").arg(kRows)));

        // A new history row lands at index 100000; it becomes current and is scrolled into view at
        // the bottom.
        m.CURRENT_PATH = "/h/new.jpg";
        m.UpDateHistory();
        QCOMPARE(m.Grid2->model()->rowCount(), kRows + 1);
        QCOMPARE(m.Grid2->currentIndex().row(), kRows);
        QCOMPARE(m.Grid2->rowAt(m.Grid2->viewport()->height() - 2), kRows);
        QVERIFY(run.ui.errors.isEmpty());
    }
};

// QTEST_MAIN makes the application and runs each private slot as a test, feeding each one its
// _data rows.
QTEST_MAIN(CatalogueGridsTest)
#include "tst_catalogue_grids.moc"
