// The table facility against plain SQLite in the same run: recording a history row among
// 100,000, adding a favourite (after its duplicate test) among 1,000, each committed to disk,
// measured against one plain INSERT into a fresh file; and opening 100,000 rows into a grid.
#include "Bench.h"
#include "PlainSqlite.h"

#include "catalogue/CatalogueRecord.h"
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <vector>

using namespace quillane;

namespace {

constexpr int kRuns = 41;

// Makes the file with the catalogue fields through Table, then fills it with one recursive INSERT
// on a plain connection. Names come from (i * 7919) % rows, so name order differs from row order;
// for rows = 1,000, i = 1 gives pic000919.jpg. 7919 shares no factor with 1,000 or 100,000, so
// each name occurs once. Paths run /1.jpg to /rows.jpg in row order.
void fillCatalogue(const QString& path, int rows) {
    {
        // The braces end this Table before the plain connection opens the same file.
        Table table;
        table.setFileName(path);
        table.create(catalogueFields());
    }
    {
        // A named connection leaves Qt's default connection alone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "bench-fill");
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        query.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                  "WHERE i < %1) "
                                  "INSERT INTO records(Name, Description, Path, Type, DateAdded) "
                                  "SELECT printf('pic%06d.jpg', (i * 7919) % %1), 'd', "
                                  "printf('/home/user/Pictures/%d.jpg', i), 'jpg', "
                                  "'01.02.2024 10:00:00' FROM n")
                       .arg(rows));
    }
    // Runs after the braces have destroyed the QSqlDatabase and QSqlQuery, because Qt warns when a
    // connection is removed while still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("bench-fill"));
}

// Fills fields 1 to 5 with name, description, path, extension and date, then posts the row. For
// /home/user/Pictures/new3.jpg the name is new3.jpg and the type is jpg.
void appendPicture(Table& table, const QString& path) {
    const QString name = path.section(u'/', -1);
    table.append();
    table.setValue(1, name);
    table.setValue(2, name + QStringLiteral(" Description"));
    table.setValue(3, path);
    table.setValue(4, path.section(u'.', -1));
    table.setValue(5, QStringLiteral("01.02.2024 10:00:00"));
    table.post();
}

} // namespace

QUILLANE_BENCH(table_catalogue) {
    // The baseline is taken first in the same run, so every ratio below divides by a figure from
    // the same machine state.
    const double plainMs = bench::plainInsertMs(ctx.scratch(), kRuns);
    ctx.value("plain SQLite insert of one row into a fresh file", plainMs, "ms");

    // History: 100,000 rows, shown in a grid that is detached and attached around the append.
    const QString historyPath = ctx.scratch() + QStringLiteral("/History.cds");
    fillCatalogue(historyPath, 100000);
    {
        Table history;
        history.setFileName(historyPath);
        history.open();
        // Gives every appended row its own path, so no run repeats an earlier row.
        int counter = 0;
        // medianMs makes one untimed call first, so kRuns + 1 rows are appended here.
        const double rowMs = ctx.medianMs(kRuns, [&] {
            appendPicture(history, QStringLiteral("/home/user/Pictures/new%1.jpg").arg(++counter));
        });
        // The grid is only attached after the table-alone runs, so those runs have no model
        // listening.
        TableModel grid;
        grid.setTable(&history);
        const double withGridMs = ctx.medianMs(kRuns, [&] {
            grid.detach();
            appendPicture(history, QStringLiteral("/home/user/Pictures/new%1.jpg").arg(++counter));
            grid.attach();
        });
        ctx.value("history row among 100,000 (table alone)", rowMs, "ms");
        ctx.value("history row among 100,000 / plain insert", rowMs / plainMs, "x");
        ctx.value("history row among 100,000 with grid detach and attach", withGridMs, "ms");
        ctx.value("history row with grid / plain insert", withGridMs / plainMs, "x");
        // The goal is judged on the run with the grid, not on the table alone.
        ctx.goal("history row within 2 x plain insert", withGridMs <= 2 * plainMs,
                 QStringLiteral("%1 x").arg(withGridMs / plainMs, 0, 'f', 2));
    }

    // Sort by Name on the history: the first time builds the order's index in the file.
    {
        Table history;
        history.setFileName(historyPath);
        history.open();
        QElapsedTimer timer;
        timer.start();
        // Only this call is timed, which is the step that builds the Name index.
        history.setIndexFieldNames(QStringLiteral("Name"));
        ctx.value("order 100,000 rows by Name, first time (builds the index)",
                  timer.nsecsElapsed() / 1e6, "ms");
        // Closing and reopening times an open that finds the index already in the file.
        history.close();
        timer.start();
        history.open();
        history.first();
        ctx.value("open 100,000 rows ordered by Name, index present", timer.nsecsElapsed() / 1e6,
                  "ms");
    }

    // Favourites: 1,000 rows ordered by Path; the duplicate test looks the path up first.
    const QString favoritesPath = ctx.scratch() + QStringLiteral("/Favorites.cds");
    fillCatalogue(favoritesPath, 1000);
    {
        Table favorites;
        favorites.setFileName(favoritesPath);
        favorites.open();
        // Orders by Path before the runs, so locate searches that order.
        favorites.setIndexFieldNames(QStringLiteral("Path"));
        TableModel grid;
        grid.setTable(&favorites);
        int counter = 0;
        const double favouriteMs = ctx.medianMs(kRuns, [&] {
            const QString path = QStringLiteral("/home/user/Pictures/fav%1.jpg").arg(++counter);
            // The fav paths never occur among the filled /N.jpg paths, so each timed run misses
            // and appends.
            if (!favorites.locate(QStringLiteral("Path"), path)) {
                grid.detach();
                appendPicture(favorites, path);
            }
            grid.attach();
        });
        ctx.value("favourite among 1,000 (duplicate test, append, grid)", favouriteMs, "ms");
        ctx.value("favourite among 1,000 / plain insert", favouriteMs / plainMs, "x");
        ctx.goal("favourite within 2 x plain insert", favouriteMs <= 2 * plainMs,
                 QStringLiteral("%1 x").arg(favouriteMs / plainMs, 0, 'f', 2));
        // 500.jpg lies within the 1 to 1,000 filled paths, so this times a lookup that finds its
        // row.
        const double duplicateMs = ctx.medianMs(kRuns, [&] {
            favorites.locate(QStringLiteral("Path"), QStringLiteral("/home/user/Pictures/500.jpg"));
        });
        ctx.value("duplicate test alone among 1,000", duplicateMs, "ms");
    }

    // Opening 100,000 rows and painting the first screen of the grid.
    std::vector<double> openTimes;
    // Nine runs, whose median is the fifth fastest.
    for (int run = 0; run < 9; ++run) {
        QElapsedTimer timer;
        timer.start();
        Table history;
        history.setFileName(historyPath);
        history.open();
        TableModel grid;
        grid.setTable(&history);
        QTableView view;
        view.resize(800, 600);
        view.setModel(&grid);
        view.show();
        view.grab(); // paints every visible cell
        // The time is read before the view, grid and table go out of scope, so their teardown is
        // not counted.
        openTimes.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double openMs = bench::median(openTimes);
    ctx.value("open 100,000 rows and paint the first screen", openMs, "ms");
    ctx.goal("open 100,000 rows and first screen under 100 ms", openMs < 100,
             QStringLiteral("%1 ms").arg(openMs, 0, 'f', 1));
}
