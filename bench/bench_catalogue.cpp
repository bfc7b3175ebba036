// The catalogue through the real main window: start-up with a long history and many
// favourites against start-up with empty tables, and recording one history row or one
// favourite against one plain SQLite insert into a fresh file, all in the same run.
#include "Bench.h"
#include "BenchCatalogue.h"
#include "BenchPrograms.h"
#include "BenchStart.h"
#include "BenchUi.h"
#include "PlainSqlite.h"
#include "app/Program.h"
#include "app/QuillaneMain.h"
#include "catalogue/CatalogueRecord.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <vector>

using namespace quillane;

namespace {

constexpr int kHistoryRows = 100000;
constexpr int kFavouriteRows = 1000;

using bench::writeCatalogue;

// One start of the program in `folder` until the main window is shown and drawn.
double startMs(const QString& folder, bench::BenchUi& ui) {
    const double ms = bench::startUntilShownMs(folder, ui);
    destroyWindows();
    QApplication::processEvents();
    return ms;
}

} // namespace

QUILLANE_BENCH(catalogue_startup) {
    const QString empty = ctx.scratch() + "/catalogue-empty";
    const QString full = ctx.scratch() + "/catalogue-full";
    QDir().mkpath(empty);
    QDir().mkpath(full);
    writeCatalogue(empty + "/History.cds", 0, empty);
    writeCatalogue(empty + "/Favorites.cds", 0, empty);
    writeCatalogue(full + "/History.cds", kHistoryRows, full);
    writeCatalogue(full + "/Favorites.cds", kFavouriteRows, full);
    const QString previous = QDir::currentPath();
    bench::BenchUi ui;
    // Alternate the two, so that whatever the machine does meanwhile hits both alike.
    startMs(empty, ui);
    startMs(full, ui);
    std::vector<double> emptyTimes;
    std::vector<double> fullTimes;
    for (int run = 0; run < 15; ++run) {
        emptyTimes.push_back(startMs(empty, ui));
        fullTimes.push_back(startMs(full, ui));
    }
    QDir::setCurrent(previous);
    const double emptyMs = bench::median(emptyTimes);
    const double fullMs = bench::median(fullTimes);
    ctx.value("start-up, empty tables", emptyMs, "ms");
    ctx.value("start-up, 100,000 history rows and 1,000 favourites", fullMs, "ms");
    ctx.goal("start-up with 100,000 history rows and 1,000 favourites within 1.2 x empty tables",
             fullMs <= 1.2 * emptyMs, QStringLiteral("%1 x").arg(fullMs / emptyMs, 0, 'f', 2));
    if (!ui.errors.isEmpty())
        ctx.goal("start-up without errors", false, ui.errors.join("; "));
}

QUILLANE_BENCH(catalogue_recording) {
    constexpr int kRuns = 41;
    const QString folder = ctx.scratch() + "/catalogue-recording";
    QDir().mkpath(folder);
    writeCatalogue(folder + "/History.cds", kHistoryRows, folder);
    writeCatalogue(folder + "/Favorites.cds", kFavouriteRows, folder);
    const double plainMs = bench::plainInsertMs(folder, kRuns);

    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder);
    bench::BenchUi ui;
    createWindows(ui, {});
    TMain1& m = *Main1;
    m.show();
    bench::waitForStartUp();
    int counter = 0;
    auto recordHistory = [&] {
        m.CURRENT_PATH = QStringLiteral("%1/opened%2.jpg").arg(folder).arg(++counter);
        m.UpDateHistory();
        QApplication::processEvents();
    };
    auto addFavourite = [&] {
        m.CURRENT_PATH = QStringLiteral("%1/favourite%2.jpg").arg(folder).arg(++counter);
        m.FavoritesBtnClick();
        QApplication::processEvents();
    };
    // As when opening pictures from the Pictures tab; then with the list's own tab shown, so
    // that its grid follows the new row on the screen.
    const double historyMs = ctx.medianMs(kRuns, recordHistory);
    const double favouriteMs = ctx.medianMs(kRuns, addFavourite);
    m.TabControl1->setCurrentWidget(m.TabItem3);
    const double historyShownMs = ctx.medianMs(kRuns, recordHistory);
    m.TabControl1->setCurrentWidget(m.TabItem2);
    const double favouriteShownMs = ctx.medianMs(kRuns, addFavourite);
    destroyWindows();
    QDir::setCurrent(previous);

    ctx.value("plain SQLite insert of one row into a fresh file", plainMs, "ms");
    auto report = [&](const QString& name, double ms) {
        ctx.value(name, ms, "ms");
        ctx.value(name + " / plain insert", ms / plainMs, "x");
    };
    report("record one history row among 100,000 (UpDateHistory)", historyMs);
    report("record one history row among 100,000, history tab shown", historyShownMs);
    report("add one favourite among 1,000 (FavoritesBtnClick)", favouriteMs);
    report("add one favourite among 1,000, favourites tab shown", favouriteShownMs);
    if (!ui.errors.isEmpty())
        ctx.goal("recording without errors", false, ui.errors.join("; "));
}
