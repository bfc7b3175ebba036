// Two copies of the program in one working folder, both adding favourites and history rows
// at the same time: every row of both is in the files and neither sees an error. The second
// copy is this test program in a helper mode.
#include "CatalogueFixture.h"
#include "ChildProcess.h"
#include "platform/core/FacilityError.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QSet>
#include <cstdio>
#include <iostream>
#include <string>

using namespace quillane;
using namespace quillane::test;

namespace {

const char* const kHelperMode = "--second-program";
constexpr int kRows = 60;

// Adds `count` favourites and history rows for the pictures /<tag>/<n>.png through the window.
QStringList addRows(TMain1& m, TestUi& ui, const QString& tag, int count) {
    QStringList failures;
    for (int n = 0; n < count; ++n) {
        m.CURRENT_PATH = QStringLiteral("/%1/%2.png").arg(tag).arg(n);
        m.ToolBar2->FavoritesBtn->click();
        try {
            m.UpDateHistory();
        } catch (const FacilityError& error) {
            failures << error.message();
        }
    }
    return failures + ui.errors;
}

// Helper mode: <folder> <tag> <count>. Starts the program in the folder, says "ready", waits
// for a line on standard input, adds the rows, and reports failures on standard error.
int secondProgram(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 5)
        return 2;
    QDir::setCurrent(QString::fromLocal8Bit(argv[2]));
    QStringList failures;
    {
        ProgramRun run;
        std::printf("ready\n");
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
        failures = addRows(run.main(), run.ui, QString::fromLocal8Bit(argv[3]),
                           QByteArray(argv[4]).toInt());
    }
    for (const QString& failure : failures)
        std::fprintf(stderr, "%s\n", qPrintable(failure));
    return failures.isEmpty() ? 0 : 1;
}

QStringList expectedPaths(const QString& tag) {
    QStringList paths;
    for (int n = 0; n < kRows; ++n)
        paths << QStringLiteral("/%1/%2.png").arg(tag).arg(n);
    return paths;
}

} // namespace

class TwoProgramsTest : public QObject {
    Q_OBJECT
private slots:
    void bothCopiesAddRowsAndNothingIsLost() {
        WorkFolder folder;
        ProgramRun first;
        QProcess second;
        ChildGuard guard{second};
        second.start(
            QCoreApplication::applicationFilePath(),
            {QString::fromLatin1(kHelperMode), folder.root(), "second", QString::number(kRows)});
        QVERIFY(second.waitForStarted(30000));
        QDeadlineTimer ready(60000);
        while (!second.canReadLine() && !ready.hasExpired() &&
               second.waitForReadyRead(int(ready.remainingTime())))
            ;
        QCOMPARE(second.readLine().trimmed(), QByteArray("ready"));
        second.write("go\n");

        const QStringList failures = addRows(first.main(), first.ui, "first", kRows);
        QVERIFY2(second.waitForFinished(120000), "the second copy did not finish");
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));

        for (const QString& file :
             {QStringLiteral("Favorites.cds"), QStringLiteral("History.cds")}) {
            const QList<CatalogueRow> rows = rowsInFile(folder.path(file));
            QCOMPARE(rows.size(), 2 * kRows);
            // Each copy's rows are all there, in the order that copy added them.
            for (const QString& tag : {QStringLiteral("first"), QStringLiteral("second")}) {
                QStringList paths;
                for (const CatalogueRow& row : rows) {
                    if (row.path.startsWith("/" + tag + "/"))
                        paths << row.path;
                }
                QCOMPARE(paths, expectedPaths(tag));
            }
        }
        // The first copy's grids show the other copy's rows once they are read again.
        TMain1& m = first.main();
        m.CURRENT_PATH = "/first/last.png";
        m.FavoritesBtnClick();
        m.UpDateHistory();
        QCOMPARE(m.Grid1->model()->rowCount(), 2 * kRows + 1);
        QCOMPARE(m.Grid2->model()->rowCount(), 2 * kRows + 1);
    }
};

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], kHelperMode) == 0)
        return secondProgram(argc, argv);
    QApplication app(argc, argv);
    TwoProgramsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_catalogue_two_programs.moc"
