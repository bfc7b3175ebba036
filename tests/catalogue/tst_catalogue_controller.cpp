// The catalogue controller on its own, with a fake main window: which grid row follows which
// table row when the program moves it, that only the user's pick shows a picture, and that a
// hidden grid catches up when its page is shown.
#include "CatalogueFiles.h"
#include "TestUi.h"
#include "catalogue/CatalogueController.h"
#include "catalogue/CatalogueRecord.h"
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace quillane;
using namespace quillane::test;

namespace {

struct FakeHost : CatalogueHost {
    ProgramFolders folderNames;
    QString PARM_FILE;
    mutable TestUi testUi;
    QWidget window;
    QStringList shownPictures;
    int commandLinePictures = 0;

    const ProgramFolders& folders() const override { return folderNames; }
    QString commandLinePicture() const override { return PARM_FILE; }
    Ui& ui() const override { return testUi; }
    QWidget* messageParent() override { return &window; }
    void showPicture(const QString& path) override { shownPictures << path; }
    void showCommandLinePicture() override { ++commandLinePictures; }
};

QString pathAt(QTableView* grid, int row) {
    return grid->model()->data(grid->model()->index(row, cataloguefield::Path)).toString();
}

// A window like the main window's lower part: pictures, favourites and history pages.
struct Catalogue {
    QTemporaryDir folder;
    FakeHost host;
    QTabWidget* tabs = new QTabWidget(&host.window);
    QTableView* favorites = new QTableView;
    QTableView* history = new QTableView;
    std::unique_ptr<CatalogueController> controller;

    explicit Catalogue(const QStringList& favoritePaths, const QStringList& historyPaths = {},
                       bool holdWrites = false) {
        host.folderNames = ProgramFolders::at(folder.path());
        if (!favoritePaths.isEmpty())
            writeCatalogue(folder.filePath("Favorites.cds"), favoritePaths);
        if (!historyPaths.isEmpty())
            writeCatalogue(folder.filePath("History.cds"), historyPaths);
        tabs->addTab(new QWidget, "Pictures");
        for (QTableView* grid : {favorites, history}) {
            auto* page = new QWidget;
            (new QHBoxLayout(page))->addWidget(grid);
            grid->setSelectionBehavior(QAbstractItemView::SelectRows);
            tabs->addTab(page, grid == favorites ? "Favorites" : "History");
        }
        tabs->setCurrentIndex(1);
        host.window.resize(600, 300);
        tabs->resize(600, 300);
        host.window.show();
        controller = std::make_unique<CatalogueController>(host);
        controller->bind(favorites, history, tabs);
        QObject::connect(controller.get(), &CatalogueController::rowPicked,
                         [this](QTableView* grid) { controller->showPickedRow(grid); });
        if (holdWrites)
            controller->holdFileWrites();
        controller->openFavorites();
        controller->openHistory();
    }
};

} // namespace

class CatalogueControllerTest : public QObject {
    Q_OBJECT
private slots:
    // The favourites are listed by path: a.png, b.png, c.png. Each command moves the table's
    // row; the grid's selection must follow it, and no picture is shown for it.
    void gridFollowsTableRow_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("selected");
        QTest::newRow("start-up stands on the first") << ""
                                                      << ""
                                                      << "/p/a.png";
        QTest::newRow("lookup of a middle row") << "locate"
                                                << "/p/b.png"
                                                << "/p/b.png";
        QTest::newRow("lookup of the last row") << "locate"
                                                << "/p/c.png"
                                                << "/p/c.png";
        QTest::newRow("lookup of an unknown path stays") << "locate"
                                                         << "/p/x.png"
                                                         << "/p/a.png";
        QTest::newRow("a new favourite") << "add"
                                         << "/p/bb.png"
                                         << "/p/bb.png";
        QTest::newRow("a new favourite at the end") << "add"
                                                    << "/p/z.png"
                                                    << "/p/z.png";
        QTest::newRow("a listed favourite") << "add"
                                            << "/p/c.png"
                                            << "/p/c.png";
        QTest::newRow("sorted by date") << "sortByDate"
                                        << ""
                                        << "/p/c.png";
        QTest::newRow("sorted by name") << "sortByName"
                                        << ""
                                        << "/p/a.png";
    }
    void gridFollowsTableRow() {
        QFETCH(QString, command);
        QFETCH(QString, path);
        QFETCH(QString, selected);
        Catalogue c({"/p/c.png", "/p/a.png", "/p/b.png"});
        CatalogueController& controller = *c.controller;
        if (command == "locate")
            controller.locateFavorite(path);
        else if (command == "add")
            controller.addFavorite(path);
        else if (command == "sortByDate")
            controller.sortShown("ID");
        else if (command == "sortByName")
            controller.sortShown("Name");
        QCOMPARE(pathAt(c.favorites, c.favorites->currentIndex().row()), selected);
        QCOMPARE(controller.favorites().text(cataloguefield::Path), selected);
        QVERIFY(c.host.shownPictures.isEmpty());
        QVERIFY(c.host.testUi.errors.isEmpty());
    }

    // The user's pick shows its picture; a click on the row the program selected counts as a
    // pick too, once.
    void onlyTheUsersPickShowsAPicture() {
        Catalogue c({"/p/c.png", "/p/a.png", "/p/b.png"});
        c.controller->locateFavorite("/p/b.png");
        QVERIFY(c.host.shownPictures.isEmpty());
        c.favorites->setCurrentIndex(c.favorites->model()->index(2, 1));
        QCOMPARE(c.host.shownPictures, QStringList{"/p/c.png"});
        QCOMPARE(c.controller->favorites().text(cataloguefield::Path), QString("/p/c.png"));
        c.controller->locateFavorite("/p/a.png");
        const QRect cell = c.favorites->visualRect(c.favorites->model()->index(0, 1));
        QTest::mouseClick(c.favorites->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(c.host.shownPictures, (QStringList{"/p/c.png", "/p/a.png"}));
        QTest::mouseClick(c.favorites->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(c.host.shownPictures.size(), 2);
    }

    // A hidden grid does not look for its row until its page is shown.
    void hiddenGridFollowsWhenShown() {
        Catalogue c({"/p/a.png"}, {"/p/1.png", "/p/2.png"});
        QVERIFY(!c.history->isVisible());
        c.controller->recordHistory("/p/3.png");
        QVERIFY(!c.history->currentIndex().isValid());
        c.tabs->setCurrentIndex(2);
        QCOMPARE(pathAt(c.history, c.history->currentIndex().row()), QString("/p/3.png"));
        QVERIFY(c.host.shownPictures.isEmpty());
    }

    // Start-up holds back what would wait on the disk: files that are missing are made, and
    // history rows written, only at writeHeldFiles(), in their order; a list a command needs
    // meanwhile is made at once. The history grid, out of sight, is filled only then too.
    void heldWritesLandAfterStartUp_data() {
        QTest::addColumn<QStringList>("favorites"); // written before start-up; empty: no file
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<QString>("favoriteMeanwhile");
        QTest::newRow("first start") << QStringList() << QStringList() << QString();
        QTest::newRow("files there")
            << QStringList{"/p/f.png"} << QStringList{"/p/h.png"} << QString();
        QTest::newRow("favourite added while held")
            << QStringList() << QStringList() << QString("/p/new.png");
    }
    void heldWritesLandAfterStartUp() {
        QFETCH(QStringList, favorites);
        QFETCH(QStringList, history);
        QFETCH(QString, favoriteMeanwhile);
        Catalogue c(favorites, history, true);
        const QString favoritesFile = c.folder.filePath("Favorites.cds");
        const QString historyFile = c.folder.filePath("History.cds");
        c.controller->recordHistory("/p/a.png");
        c.controller->recordHistory("/p/b.png");
        if (!favoriteMeanwhile.isEmpty())
            c.controller->addFavorite(favoriteMeanwhile);
        QCOMPARE(QFile::exists(favoritesFile),
                 !favorites.isEmpty() || !favoriteMeanwhile.isEmpty());
        QCOMPARE(QFile::exists(historyFile), !history.isEmpty());
        if (!history.isEmpty())
            QCOMPARE(pathsInFile(historyFile), history);
        QCOMPARE(c.history->model()->rowCount(), 0); // the hidden grid is filled later too

        c.controller->writeHeldFiles();
        const QStringList written = history + QStringList{"/p/a.png", "/p/b.png"};
        QCOMPARE(pathsInFile(historyFile), written);
        QCOMPARE(shown(c.history), written);
        const QStringList expectedFavorites =
            favoriteMeanwhile.isEmpty() ? favorites : QStringList{favoriteMeanwhile};
        QCOMPARE(pathsInFile(favoritesFile), expectedFavorites);
        // From now on a row is written as it comes.
        c.controller->recordHistory("/p/c.png");
        QCOMPARE(pathsInFile(historyFile).size(), written.size() + 1);
        QVERIFY(c.host.testUi.errors.isEmpty());
    }

    // The command-line picture is shown only when the favourites file exists and is empty.
    void commandLinePictureOnlyOverAnEmptyList_data() {
        QTest::addColumn<QStringList>("favorites");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<int>("shown");
        QTest::newRow("no file") << QStringList() << false << 0;
        QTest::newRow("empty file") << QStringList() << true << 1;
        QTest::newRow("with rows") << QStringList{"/p/a.png"} << true << 0;
    }
    void commandLinePictureOnlyOverAnEmptyList() {
        QFETCH(QStringList, favorites);
        QFETCH(bool, fileExists);
        QFETCH(int, shown);
        QTemporaryDir folder;
        if (fileExists)
            writeCatalogue(folder.filePath("Favorites.cds"), favorites);
        FakeHost host;
        host.folderNames = ProgramFolders::at(folder.path());
        host.PARM_FILE = "/p/given.png";
        QTableView favoritesGrid, historyGrid;
        QTabWidget tabs;
        tabs.addTab(new QWidget, "Favorites");
        CatalogueController controller(host);
        controller.bind(&favoritesGrid, &historyGrid, &tabs);
        controller.openFavorites();
        QCOMPARE(host.commandLinePictures, shown);
    }
};

QTEST_MAIN(CatalogueControllerTest)
#include "tst_catalogue_controller.moc"
