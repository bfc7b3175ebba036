// Every change is in the file when post returns: a process killed in the middle of a burst of
// appends loses no reported row and leaves a sound table; two processes appending to the
// same file at once lose nothing. The children are this test program in a helper mode.
#include "ChildProcess.h"
#include "FileSizeLimit.h"
#include "TableFixtures.h"

#include "platform/core/FacilityError.h"
#include "platform/table/Table.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <iostream>
#include <string>

using namespace quillane;
using namespace quillane::tablefixtures;
using quillane::test::ChildGuard;

namespace {

const char* const kHelperMode = "--append-rows";

// Helper mode: append `count` rows (0: until killed) named <tag>-<n>, printing "<ID> <name>"
// after each append has returned. With "wait", start only after a line on standard input.
int appendRows(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 6)
        return 2;
    const QString file = QString::fromLocal8Bit(argv[2]);
    const QString tag = QString::fromLocal8Bit(argv[3]);
    const int count = QByteArray(argv[4]).toInt();
    try {
        Table table;
        table.setFileName(file);
        table.open(catalogueFields());
        if (qstrcmp(argv[5], "wait") == 0) {
            std::string line;
            std::getline(std::cin, line);
        }
        for (int n = 0; count == 0 || n < count; ++n) {
            const QString name = QStringLiteral("%1-%2").arg(tag).arg(n);
            const int id = appendPicture(table, name, QStringLiteral("/burst/%1.jpg").arg(name));
            std::printf("%d %s\n", id, qPrintable(name));
            std::fflush(stdout);
        }
    } catch (const FacilityError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}

// The complete "<ID> <name>" lines of a child's output.
QList<QPair<int, QString>> reportedRows(const QByteArray& output) {
    QList<QPair<int, QString>> rows;
    const QList<QByteArray> lines = output.split('\n');
    for (int i = 0; i + 1 < lines.size(); ++i) { // the last piece has no newline yet
        const QList<QByteArray> parts = lines.at(i).split(' ');
        if (parts.size() == 2)
            rows.append({parts.at(0).toInt(), QString::fromUtf8(parts.at(1))});
    }
    return rows;
}

QString integrityOf(const QString& file) {
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "check");
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next())
                result = query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return result;
}

} // namespace

class TstTableDurability : public QObject {
    Q_OBJECT

private:
    QString m_file;
    QScopedPointer<QTemporaryDir> m_dir;

    void startHelper(QProcess& process, const QString& tag, int count, bool wait) {
        process.start(QCoreApplication::applicationFilePath(),
                      {QString::fromLatin1(kHelperMode), m_file, tag, QString::number(count),
                       wait ? QStringLiteral("wait") : QStringLiteral("go")});
    }

private slots:
    void init() {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        m_file = m_dir->filePath(QStringLiteral("History.cds"));
        Table table;
        table.setFileName(m_file);
        table.create(catalogueFields());
    }

    // A disk that fills up while rows are added: the append that cannot be written gives the
    // table's error, the file stays sound with every row posted before, the table stays
    // usable, and the next append succeeds once there is room again.
    void fullDiskKeepsTheFileAndTheTableUsable() {
        Table table;
        table.setFileName(m_file);
        table.open(catalogueFields());
        for (int n = 0; n < 5; ++n)
            appendPicture(table, QStringLiteral("before-%1").arg(n), "/p/before.jpg");
        const QString longName(2000, u'x'); // every row needs new pages
        int posted = 5;
        QString failure;
        {
            const quillane::test::FileSizeLimit full(QFileInfo(m_file).size() + 8192);
            QVERIFY(full.active());
            for (int n = 0; n < 200 && failure.isEmpty(); ++n) {
                try {
                    appendPicture(table, longName, QStringLiteral("/p/%1.jpg").arg(n));
                    ++posted;
                } catch (const FacilityError& error) {
                    failure = error.message();
                    table.cancel();
                }
            }
        }
        QVERIFY2(!failure.isEmpty(), "the disk never filled up");
        QVERIFY2(failure.contains("History.cds"), qPrintable(failure));
        QCOMPARE(table.recordCount(), posted);
        QCOMPARE(integrityOf(m_file), QStringLiteral("ok"));
        {
            Table reader;
            reader.setFileName(m_file);
            reader.open(catalogueFields());
            QCOMPARE(reader.recordCount(), posted);
        }
        appendPicture(table, QStringLiteral("after"), "/p/after.jpg");
        QCOMPARE(table.recordCount(), posted + 1);
        table.close();
        Table reader;
        reader.setFileName(m_file);
        reader.open(catalogueFields());
        QCOMPARE(reader.recordCount(), posted + 1);
        QVERIFY(reader.locate("Name", "after"));
    }

    void rowsReportedBeforeAKillAreInTheFile() {
        QList<QPair<int, QString>> reported;
        // Several kills on the same file: each may land inside a commit.
        for (int round = 0; round < 3; ++round) {
            QProcess child;
            ChildGuard guard{child};
            startHelper(child, QStringLiteral("k%1").arg(round), 0, false);
            QVERIFY(child.waitForStarted(30000));
            QByteArray output;
            QDeadlineTimer deadline(60000);
            while (output.count('\n') < 60 + 7 * round && !deadline.hasExpired() &&
                   child.waitForReadyRead(int(deadline.remainingTime())))
                output += child.readAllStandardOutput();
            QVERIFY2(output.count('\n') >= 60, child.readAllStandardError().constData());
            child.kill();
            QVERIFY(child.waitForFinished(30000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            output += child.readAllStandardOutput();
            reported += reportedRows(output);

            Table table;
            table.setFileName(m_file);
            table.open(catalogueFields());
            for (const auto& [id, name] : reported) {
                QVERIFY2(table.gotoRowId(id), qPrintable(name));
                QCOMPARE(table.text(QStringLiteral("Name")), name);
            }
            // At most the row whose report the kill cut short is there besides.
            QVERIFY(table.recordCount() >= reported.size());
            QVERIFY(table.recordCount() <= reported.size() + round + 1);
            table.close();
            QCOMPARE(integrityOf(m_file), QStringLiteral("ok"));
        }
    }

    void twoProcessesAppendingAtOnceLoseNothing() {
        constexpr int kRows = 150;
        QProcess first;
        QProcess second;
        ChildGuard firstGuard{first};
        ChildGuard secondGuard{second};
        startHelper(first, QStringLiteral("a"), kRows, true);
        startHelper(second, QStringLiteral("b"), kRows, true);
        QVERIFY(first.waitForStarted(30000));
        QVERIFY(second.waitForStarted(30000));
        first.write("go\n");
        second.write("go\n");
        QVERIFY(first.waitForFinished(120000));
        QVERIFY(second.waitForFinished(120000));
        for (QProcess* child : {&first, &second}) {
            QCOMPARE(child->exitStatus(), QProcess::NormalExit);
            QVERIFY2(child->exitCode() == 0, child->readAllStandardError().constData());
        }
        const auto rowsOfFirst = reportedRows(first.readAllStandardOutput());
        const auto rowsOfSecond = reportedRows(second.readAllStandardOutput());
        QCOMPARE(rowsOfFirst.size(), kRows);
        QCOMPARE(rowsOfSecond.size(), kRows);

        Table table;
        table.setFileName(m_file);
        table.open(catalogueFields());
        QCOMPARE(table.recordCount(), 2 * kRows);
        for (const auto& rows : {rowsOfFirst, rowsOfSecond}) {
            int previous = 0;
            for (const auto& [id, name] : rows) {
                QVERIFY(id > previous); // each process sees its IDs grow
                previous = id;
                QVERIFY2(table.gotoRowId(id), qPrintable(name));
                QCOMPARE(table.text(QStringLiteral("Name")), name);
            }
        }
    }
};

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], kHelperMode) == 0)
        return appendRows(argc, argv);
    QCoreApplication app(argc, argv);
    TstTableDurability test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_table_durability.moc"
