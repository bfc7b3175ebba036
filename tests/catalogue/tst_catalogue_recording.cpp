// Recording pictures in the catalogue through the real main window: favourites by the
// Favorites button (one row per exact path), history at every Open, the favourites lookup
// after Open, the tables' opening at start-up with its orders and the command-line picture,
// every change in the file when the command returns, and damaged files moved aside.
#include "CatalogueFixture.h"
#include "FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace quillane;
using namespace quillane::test;

namespace {

// The DateAdded text for a row added between `before` and now.
bool addedBetween(const QString& text, const QDateTime& before) {
    const QLocale locale = QLocale::system();
    return text == dateAddedText(before, locale) ||
           text == dateAddedText(QDateTime::currentDateTime(), locale);
}

} // namespace

class CatalogueRecordingTest : public QObject {
    Q_OBJECT
private slots:
    void newTablesAreMadeAtStartAndShowNothingYet() {
        AppFixture app;
        TMain1& m = app.main();
        // Written at once rather than at the end of the run: empty tables on disk.
        QVERIFY(rowsInFile(app.path("Favorites.cds")).isEmpty());
        QVERIFY(rowsInFile(app.path("History.cds")).isEmpty());
        QVERIFY(m.ClientDataSet1->isOpen() && m.ClientDataSet2->isOpen());
        // A new list's grid stays detached until its first row.
        QCOMPARE(m.Grid1->model()->columnCount(), 0);
        QCOMPARE(m.Grid2->model()->columnCount(), 0);
        m.CURRENT_PATH = "/p/a.png";
        QTest::mouseClick(m.ToolBar2->FavoritesBtn, Qt::LeftButton);
        QCOMPARE(m.Grid1->model()->columnCount(), 6);
        QCOMPARE(shown(m.Grid1), QStringList{"/p/a.png"});
        QCOMPARE(m.Grid2->model()->columnCount(), 0);
        QVERIFY(app.ui.errors.isEmpty());
    }

    // A history row that cannot be written for want of space: the table's error is shown,
    // the rows already there stay, and the next Open after space returns is recorded along
    // with the row that could not be written then: nothing is lost.
    void fullDiskWhileRecordingHistory() {
        AppFixture app;
        TMain1& m = app.main();
        writePicture(app.path("a.png"), 20, 10);
        app.open(app.path("a.png"));
        const QString longName = app.path(QString(200, u'n') + ".png");
        writePicture(longName, 20, 10);
        {
            const FileSizeLimit full(QFileInfo(app.path("History.cds")).size());
            QVERIFY(full.active());
            for (int n = 0; n < 50 && app.ui.errors.isEmpty(); ++n)
                app.open(longName);
        }
        QCOMPARE(app.ui.errors.size(), 1);
        QVERIFY2(app.ui.errors.first().contains("History.cds"), qPrintable(app.ui.errors.first()));
        const int kept = rowsInFile(app.path("History.cds")).size();
        QVERIFY(kept >= 1);
        QCOMPARE(m.ClientDataSet2->recordCount(), kept);
        writePicture(app.path("b.png"), 20, 10);
        app.open(app.path("b.png"));
        QCOMPARE(app.ui.errors.size(), 1);
        const QStringList paths = pathsInFile(app.path("History.cds"));
        QCOMPARE(paths.size(), kept + 2);
        QCOMPARE(paths.mid(kept), (QStringList{longName, app.path("b.png")}));
        QCOMPARE(m.ClientDataSet2->recordCount(), kept + 2);
    }

    void favoritesButtonAddsOneRowPerExactPath() {
        AppFixture app;
        TMain1& m = app.main();
        const QString picture = app.path("beach.jpg");
        writePicture(picture, 20, 10);
        app.open(picture);
        const QDateTime before = QDateTime::currentDateTime();
        QTest::mouseClick(m.ToolBar2->FavoritesBtn, Qt::LeftButton);
        QTest::mouseClick(m.ToolBar2->FavoritesBtn, Qt::LeftButton);
        QList<CatalogueRow> rows = rowsInFile(app.path("Favorites.cds"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].name, QString("beach.jpg"));
        QCOMPARE(rows[0].description, QString("beach.jpg Description"));
        QCOMPARE(rows[0].path, picture);
        QCOMPARE(rows[0].type, QString("jpg"));
        QVERIFY2(addedBetween(rows[0].dateAdded, before), qPrintable(rows[0].dateAdded));

        // Letter case counts: another path, another row.
        m.CURRENT_PATH = app.path("BEACH.jpg");
        QTest::mouseClick(m.ToolBar2->FavoritesBtn, Qt::LeftButton);
        // No picture shown: a row of empty texts.
        m.CURRENT_PATH.clear();
        QTest::mouseClick(m.ToolBar2->FavoritesBtn, Qt::LeftButton);
        QTest::mouseClick(m.ToolBar2->FavoritesBtn, Qt::LeftButton);
        // A path longer than the column's width is kept whole, so it is found again.
        const QString longPath = "/" + QString(300, u'x') + ".png";
        m.CURRENT_PATH = longPath;
        QTest::mouseClick(m.ToolBar2->FavoritesBtn, Qt::LeftButton);
        QTest::mouseClick(m.ToolBar2->FavoritesBtn, Qt::LeftButton);

        rows = rowsInFile(app.path("Favorites.cds"));
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[1].path, app.path("BEACH.jpg"));
        QCOMPARE(rows[2].name, QString());
        QCOMPARE(rows[2].description, QString(" Description"));
        QCOMPARE(rows[2].path, QString());
        QCOMPARE(rows[2].type, QString());
        QCOMPARE(rows[3].path, longPath);
        // The grid shows the rows in the order of adding (a new list) and the last one found,
        // selected once its tab is shown.
        QCOMPARE(m.Grid1->model()->rowCount(), 4);
        m.TabControl1->setCurrentWidget(m.TabItem2);
        QCOMPARE(m.Grid1->currentIndex().row(), 3);
        QVERIFY(app.ui.errors.isEmpty());
    }

    // The second click only makes the listed row current.
    void favoritesButtonOnAListedPathMovesToIt() {
        WorkFolder folder;
        writeCatalogue(folder.path("Favorites.cds"), {"/p/c.png", "/p/a.png", "/p/b.png"});
        ProgramRun run;
        TMain1& m = run.main();
        QCOMPARE(shown(m.Grid1), (QStringList{"/p/a.png", "/p/b.png", "/p/c.png"}));
        m.TabControl1->setCurrentWidget(m.TabItem2);
        QCOMPARE(m.Grid1->currentIndex().row(), 0);
        m.CURRENT_PATH = "/p/c.png";
        QTest::mouseClick(m.ToolBar2->FavoritesBtn, Qt::LeftButton);
        QCOMPARE(m.ClientDataSet1->text(cataloguefield::Path), QString("/p/c.png"));
        QCOMPARE(m.Grid1->currentIndex().row(), 2);
        QCOMPARE(pathsInFile(folder.path("Favorites.cds")).size(), 3);
    }

    void everyOpenAddsAHistoryRow() {
        AppFixture app;
        TMain1& m = app.main();
        const QString picture = app.path("a.png");
        writePicture(picture, 8, 8);
        app.open(picture);
        app.open(picture);
        const QList<CatalogueRow> rows = rowsInFile(app.path("History.cds"));
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows[1].id > rows[0].id);
        QCOMPARE(rows[0].path, picture);
        QCOMPARE(rows[1].path, picture);
        QCOMPARE(rows[1].name, QString("a.png"));
        // The grid shows them, the newest selected; nothing of this went to the favourites.
        QCOMPARE(shown(m.Grid2), (QStringList{picture, picture}));
        m.TabControl1->setCurrentWidget(m.TabItem3);
        QCOMPARE(m.Grid2->currentIndex().row(), 1);
        QVERIFY(rowsInFile(app.path("Favorites.cds")).isEmpty());
        // A picture that cannot be loaded is not recorded.
        app.open(app.path("missing.png"));
        QCOMPARE(app.ui.errors.size(), 1);
        QCOMPARE(rowsInFile(app.path("History.cds")).size(), 2);
        // Nothing else records history: a start-up picture, a thumbnail click.
        m.ListBox1ItemClick(m.ListBox1->item(0));
        QCOMPARE(rowsInFile(app.path("History.cds")).size(), 2);
    }

    // After Open, the favourite with that exact path becomes the current row, and the grid's
    // selection follows without loading anything more than Open does.
    void openFindsTheFavourite() {
        WorkFolder folder;
        const QStringList pictures{folder.path("c.png"), folder.path("a.png"),
                                   folder.path("b.png")};
        for (int i = 0; i < pictures.size(); ++i)
            writePicture(pictures[i], 8, 8, i);
        writeCatalogue(folder.path("Favorites.cds"), pictures);
        ProgramRun run;
        TMain1& m = run.main();
        run.ui.openAnswers << folder.path("b.png");
        QTest::mouseClick(m.ToolBar2->OpenBtn, Qt::LeftButton);
        QCOMPARE(m.ClientDataSet1->text(cataloguefield::Path), folder.path("b.png"));
        m.TabControl1->setCurrentWidget(m.TabItem2); // the hidden grid catches up
        QCOMPARE(m.Grid1->currentIndex().row(), 1);  // ordered by path: a, b, c
        QCOMPARE(m.WKIMG_COUNT, 2);
        // With the grid shown, it follows at once.
        run.ui.openAnswers << folder.path("c.png");
        QTest::mouseClick(m.ToolBar2->OpenBtn, Qt::LeftButton);
        QCOMPARE(m.Grid1->currentIndex().row(), 2);
        QCOMPARE(m.WKIMG_COUNT, 4);
        // A picture that is no favourite leaves the current favourite where it is.
        const QString other = folder.path("other.png");
        writePicture(other, 8, 8);
        run.ui.openAnswers << other;
        QTest::mouseClick(m.ToolBar2->OpenBtn, Qt::LeftButton);
        QCOMPARE(m.ClientDataSet1->text(cataloguefield::Path), folder.path("c.png"));
        QCOMPARE(m.Grid1->currentIndex().row(), 2);
        QVERIFY(run.ui.errors.isEmpty());
    }

    // Favourites read from a file are ordered by path; history, and favourites of a new list,
    // keep the order of adding.
    void ordersAtStart() {
        WorkFolder folder;
        const QStringList added{"/p/b.png", "/p/c.png", "/p/a.png"};
        writeCatalogue(folder.path("Favorites.cds"), added);
        writeCatalogue(folder.path("History.cds"), added);
        {
            ProgramRun run;
            QCOMPARE(shown(run.main().Grid1), (QStringList{"/p/a.png", "/p/b.png", "/p/c.png"}));
            QCOMPARE(shown(run.main().Grid2), added);
            // The first row is the current one; it was not loaded.
            run.main().TabControl1->setCurrentWidget(run.main().TabItem2);
            QCOMPARE(run.main().Grid1->currentIndex().row(), 0);
            QVERIFY(run.main().CURRENT_PATH.isEmpty());
        }
        QFile::remove(folder.path("Favorites.cds"));
        ProgramRun fresh;
        TMain1& m = fresh.main();
        for (const QString& path : QStringList{"/q/z.png", "/q/y.png"}) {
            m.CURRENT_PATH = path;
            m.FavoritesBtnClick();
        }
        QCOMPARE(shown(m.Grid1), (QStringList{"/q/z.png", "/q/y.png"}));
    }

    void commandLinePicture_data() {
        QTest::addColumn<QString>("favorites"); // "missing", "empty" or "rows"
        QTest::addColumn<bool>("pictureExists");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("error");
        QTest::newRow("empty list: shown") << "empty" << true << true << false;
        QTest::newRow("list with rows: not used") << "rows" << true << false << false;
        QTest::newRow("no list yet: not used") << "missing" << true << false << false;
        QTest::newRow("empty list, unreadable picture") << "empty" << false << false << true;
    }
    void commandLinePicture() {
        QFETCH(QString, favorites);
        QFETCH(bool, pictureExists);
        QFETCH(bool, shown);
        QFETCH(bool, error);
        WorkFolder folder;
        const QString picture = folder.path("argument.png");
        if (pictureExists)
            writePicture(picture, 30, 20);
        if (favorites != "missing")
            writeCatalogue(folder.path("Favorites.cds"),
                           favorites == "rows" ? QStringList{"/p/a.png"} : QStringList{});
        ProgramRun run({picture});
        TMain1& m = run.main();
        QCOMPARE(m.Image1->Bitmap().size(), shown ? QSize(30, 20) : QImage().size());
        QCOMPARE(m.CURRENT_PATH, shown ? picture : QString());
        // Only the view: no caption, thumbnail, copies or history.
        QCOMPARE(m.windowTitle(), QString("Quillane"));
        QCOMPARE(m.ListBox1->count(), 0);
        QVERIFY(m.session().committed().isNull() && m.session().asLoaded().isNull());
        QCOMPARE(m.WKIMG_COUNT, 0);
        QVERIFY(rowsInFile(folder.path("History.cds")).isEmpty());
        QCOMPARE(run.ui.errors.size(), error ? 1 : 0);
        if (error)
            QVERIFY(run.ui.errors.first().contains("argument.png"));
        // Start-up went on to the history whatever happened to the picture.
        QVERIFY(m.ClientDataSet2->isOpen());
    }

    void damagedFileIsMovedAside_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("favourites") << "Favorites.cds";
        QTest::newRow("history") << "History.cds";
    }
    void damagedFileIsMovedAside() {
        QFETCH(QString, file);
        WorkFolder folder;
        const QString other = file == "History.cds" ? "Favorites.cds" : "History.cds";
        writeCatalogue(folder.path(other), {"/p/kept.png"});
        QByteArray junk = "SQLite format 3";
        junk += QByteArray(3000, '\x5a'); // a database header and nothing sound behind it
        {
            QFile damaged(folder.path(file));
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            damaged.write(junk);
        }
        ProgramRun run;
        TMain1& m = run.main();
        QCOMPARE(run.ui.errors.size(), 1);
        QVERIFY2(run.ui.errors.first().contains(file), qPrintable(run.ui.errors.first()));
        QFile moved(folder.path(file + ".damaged"));
        QVERIFY(moved.open(QIODevice::ReadOnly));
        QCOMPARE(moved.readAll(), junk);
        // The table starts empty and takes rows; the other one is untouched.
        QVERIFY(rowsInFile(folder.path(file)).isEmpty());
        QCOMPARE(pathsInFile(folder.path(other)), QStringList{"/p/kept.png"});
        const QString picture = folder.path("new.png");
        writePicture(picture, 8, 8);
        run.ui.openAnswers << picture;
        QTest::mouseClick(m.ToolBar2->OpenBtn, Qt::LeftButton);
        QTest::mouseClick(m.ToolBar2->FavoritesBtn, Qt::LeftButton);
        QCOMPARE(pathsInFile(folder.path(file)).last(), picture);
        QCOMPARE(run.ui.errors.size(), 1);
    }

    // A list whose file could not be opened at start-up (here: not allowed to be written) is
    // passed over; the Favorites button then reports the table facility's failure.
    void favouritesThatCannotBeOpenedAreReportedAtTheButton() {
        WorkFolder folder;
        QVERIFY(QDir().mkdir(folder.path("Favorites.cds"))); // a folder where the file goes
        ProgramRun run;
        TMain1& m = run.main();
        QVERIFY(run.ui.errors.isEmpty());
        QVERIFY(!m.ClientDataSet1->isOpen());
        m.CURRENT_PATH = "/p/a.png";
        QTest::mouseClick(m.ToolBar2->FavoritesBtn, Qt::LeftButton);
        QCOMPARE(run.ui.errors.size(), 1);
        QVERIFY(QFileInfo(folder.path("Favorites.cds")).isDir());
    }
};

QTEST_MAIN(CatalogueRecordingTest)
#include "tst_catalogue_recording.moc"
