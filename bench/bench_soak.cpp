// Long runs, on request only. Browsing 10,000 pictures of every format, small and large, one
// after the other through the main window: resident memory (the decoder helpers included),
// open files and threads after the first 100 against the end. And a history of 1,000,000
// rows: start-up against an empty history, and the first look at the History tab against
// the same with 10 rows.
#include "Bench.h"
#include "BenchCatalogue.h"
#include "BenchPictures.h"
#include "BenchPrograms.h"
#include "BenchStart.h"
#include "BenchUi.h"
#include "app/Program.h"
#include "app/QuillaneMain.h"
#include "desktop/DesktopInput.h"
#include "platform/pictureio/PictureWriter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <unistd.h>
#include <vector>

using namespace quillane;

namespace {

// A number from a /proc status file ("VmRSS:" in kB, "Threads:").
long statusField(const QString& path, const QByteArray& field) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLong();
    return 0;
}

// This process and its children (the decoder helpers), as the system sees them.
struct Usage {
    double residentMb = 0;
    int openFiles = 0;
    int threads = 0;
    int helpers = 0;
};

Usage usageNow() {
    Usage usage;
    const QString self = QString::number(getpid());
    usage.residentMb = statusField("/proc/self/status", "VmRSS:") / 1024.0;
    usage.threads = int(statusField("/proc/self/status", "Threads:"));
    usage.openFiles = int(QDir("/proc/self/fd")
                              .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)
                              .size());
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        if (pid.toInt() <= 0 || statusField("/proc/" + pid + "/status", "PPid:") != self.toLong())
            continue;
        usage.residentMb += statusField("/proc/" + pid + "/status", "VmRSS:") / 1024.0;
        ++usage.helpers;
    }
    return usage;
}

// Lets the window run until `ms` have passed.
void runFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents();
        QThread::msleep(1);
    }
}

} // namespace

QUILLANE_BENCH_ON_REQUEST(soak_browse) {
    // 10,000 by default; QUILLANE_SOAK_PICTURES for a shorter look.
    const int kPictures =
        qEnvironmentVariableIsSet("QUILLANE_SOAK_PICTURES")
            ? std::max(400, qEnvironmentVariableIntValue("QUILLANE_SOAK_PICTURES"))
            : 10000;
    constexpr int kLargeEvery = 50; // one 12 MP picture in fifty
    const QString folder = ctx.scratch() + "/soak";
    const QString made = ctx.scratch() + "/soak-made";
    QDir().mkpath(folder);
    QDir().mkpath(made);
    // One small picture of each format, and large ones in the common formats; the 10,000 are
    // links to them under names of their own, so that each is opened as a file of its own.
    QStringList small, large;
    int seed = 0;
    for (const char* extension :
         {"bmp", "png", "jpg", "gif", "tif", "ico", "wmp", "webp", "avif", "jxl"}) {
        small << QStringLiteral("%1/small.%2").arg(made, extension);
        const QSize size = QLatin1String(extension) == "ico" ? QSize(128, 128) : QSize(640, 480);
        writePictureFile(bench::photo(size.width(), size.height(), quint32(++seed)), small.last());
    }
    for (const char* extension : {"jpg", "png", "webp"}) {
        large << QStringLiteral("%1/large.%2").arg(made, extension);
        writePictureFile(bench::photo(4000, 3000, quint32(++seed)), large.last());
    }
    QStringList paths;
    for (int i = 0; i < kPictures; ++i) {
        // Large ones in the middle of each fifty: every count measured at lands on a small one.
        const QString& source = i % kLargeEvery == kLargeEvery / 2
                                    ? large[(i / kLargeEvery) % large.size()]
                                    : small[i % small.size()];
        paths << QStringLiteral("%1/p%2.%3")
                     .arg(folder)
                     .arg(i, 5, 10, QChar('0'))
                     .arg(QFileInfo(source).suffix());
        if (::link(QFile::encodeName(source).constData(),
                   QFile::encodeName(paths.last()).constData()) != 0)
            QFile::copy(source, paths.last());
    }

    bench::BenchUi ui;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder);
    createWindows(ui, {});
    Main1->show();
    bench::waitForStartUp();
    PictureBrowser& browser = Main1->desktopInput()->browser();
    QElapsedTimer timer;
    timer.start();
    browser.openNamed(paths[0]);
    Usage afterFirst;
    std::vector<double> resident;
    for (int i = 1; i < kPictures; ++i) {
        browser.browse(FolderPictures::Step::Next);
        runFor(2); // the window paints and the decode ahead starts, as between key presses
        if (i == 100) {
            runFor(500);
            afterFirst = usageNow();
        }
        if (i == 300) { // the strip's file exists from its 257th picture on: one file held
            runFor(500);
            const Usage now = usageNow();
            afterFirst.openFiles = now.openFiles;
            afterFirst.threads = now.threads;
            afterFirst.helpers = now.helpers;
        }
        if (i % 1000 == 0)
            resident.push_back(usageNow().residentMb);
    }
    const double seconds = timer.elapsed() / 1000.0;
    runFor(1000); // the last decodes ahead end and their helpers go
    const Usage atEnd = usageNow();
    const QString caption = Main1->windowTitle();
    destroyWindows();
    QDir::setCurrent(previous);

    ctx.value("pictures browsed", kPictures, "");
    ctx.value("time for all", seconds, "s");
    ctx.value("resident memory after 100, helpers included", afterFirst.residentMb, "MB");
    for (std::size_t k = 0; k < resident.size(); ++k)
        ctx.value(QStringLiteral("resident memory after %1").arg((k + 1) * 1000), resident[k],
                  "MB");
    ctx.value("resident memory at the end, helpers included", atEnd.residentMb, "MB");
    ctx.value("open files after 300", afterFirst.openFiles, "");
    ctx.value("open files at the end", atEnd.openFiles, "");
    ctx.value("threads after 300", afterFirst.threads, "");
    ctx.value("threads at the end", atEnd.threads, "");
    ctx.value("helper processes after 300", afterFirst.helpers, "");
    ctx.value("helper processes at the end", atEnd.helpers, "");
    double highest = atEnd.residentMb;
    for (double mb : resident)
        highest = std::max(highest, mb);
    ctx.goal("resident memory within 50 MB of its level after the first 100",
             highest - afterFirst.residentMb <= 50,
             QStringLiteral("%1 MB more at most").arg(highest - afterFirst.residentMb, 0, 'f', 1));
    ctx.goal("no open file left behind", atEnd.openFiles <= afterFirst.openFiles,
             QStringLiteral("%1 then %2").arg(afterFirst.openFiles).arg(atEnd.openFiles));
    ctx.goal("no thread or helper left behind",
             atEnd.threads <= afterFirst.threads && atEnd.helpers <= afterFirst.helpers,
             QStringLiteral("%1 then %2 threads, %3 then %4 helpers")
                 .arg(afterFirst.threads)
                 .arg(atEnd.threads)
                 .arg(afterFirst.helpers)
                 .arg(atEnd.helpers));
    ctx.goal("the last picture shown", caption.endsWith(QFileInfo(paths.last()).fileName()),
             caption);
    if (!ui.errors.isEmpty())
        ctx.goal(
            "browse without errors", false,
            QStringLiteral("%1 errors, the first: %2").arg(ui.errors.size()).arg(ui.errors[0]));
}

QUILLANE_BENCH_ON_REQUEST(soak_history) {
    constexpr int kRows = 1000000;
    const QString empty = ctx.scratch() + "/history-empty";
    const QString few = ctx.scratch() + "/history-10";
    const QString full = ctx.scratch() + "/history-1m";
    for (const QString& folder : {empty, few, full})
        QDir().mkpath(folder);
    bench::writeCatalogue(empty + "/History.cds", 0, empty);
    bench::writeCatalogue(few + "/History.cds", 10, few);
    QElapsedTimer writing;
    writing.start();
    bench::writeCatalogue(full + "/History.cds", kRows, full);
    ctx.value("writing 1,000,000 history rows (set-up)", writing.elapsed() / 1000.0, "s");

    bench::BenchUi ui;
    const QString previous = QDir::currentPath();
    // Start-up until the window is drawn, then the History tab chosen until it is drawn.
    struct Run {
        double startMs, afterPaintMs, historyMs;
    };
    const auto run = [&](const QString& folder) {
        Run result{bench::startUntilShownMs(folder, ui), 0, 0};
        // The start-up work after the first paint (the history grid's rows among it) is done
        // before the tab is looked at, as it is long before anyone can click.
        QElapsedTimer timer;
        timer.start();
        while (!Main1->hasStartedUp())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        result.afterPaintMs = timer.nsecsElapsed() / 1e6;
        timer.start();
        Main1->TabControl1->setCurrentWidget(Main1->TabItem3);
        Main1->TabControl1->repaint();
        QApplication::processEvents();
        result.historyMs = timer.nsecsElapsed() / 1e6;
        destroyWindows();
        QApplication::processEvents();
        return result;
    };
    run(empty);
    run(full);
    std::vector<double> emptyStart, fullStart, emptyAfter, fullAfter, fewHistory, fullHistory;
    for (int i = 0; i < 9; ++i) {
        const Run none = run(empty);
        emptyStart.push_back(none.startMs);
        emptyAfter.push_back(none.afterPaintMs);
        fewHistory.push_back(run(few).historyMs);
        const Run big = run(full);
        fullStart.push_back(big.startMs);
        fullAfter.push_back(big.afterPaintMs);
        fullHistory.push_back(big.historyMs);
    }
    QDir::setCurrent(previous);
    const double emptyMs = bench::median(emptyStart), fullMs = bench::median(fullStart);
    const double fewTabMs = bench::median(fewHistory), fullTabMs = bench::median(fullHistory);
    ctx.value("start-up, empty history", emptyMs, "ms");
    ctx.value("start-up, 1,000,000 history rows", fullMs, "ms");
    ctx.value("start-up work after the first paint, empty history", bench::median(emptyAfter),
              "ms");
    ctx.value("start-up work after the first paint, 1,000,000 history rows",
              bench::median(fullAfter), "ms");
    ctx.value("first look at the History tab, 10 rows", fewTabMs, "ms");
    ctx.value("first look at the History tab, 1,000,000 rows", fullTabMs, "ms");
    ctx.goal("start-up with 1,000,000 history rows within 1.2 x an empty history",
             fullMs <= 1.2 * emptyMs, QStringLiteral("%1 x").arg(fullMs / emptyMs, 0, 'f', 2));
    ctx.goal("first look at 1,000,000 history rows within 3 x 10 rows", fullTabMs <= 3 * fewTabMs,
             QStringLiteral("%1 x").arg(fullTabMs / fewTabMs, 0, 'f', 2));
    if (!ui.errors.isEmpty())
        ctx.goal("start-up without errors", false, ui.errors.join("; "));
}
