// A file that is not a table is never overwritten or deleted: it is moved aside under a free
// "<name>.damaged[.n]" name, the caller gets one message, and a new empty table takes its
// place. Failures that say nothing about the file are not mistaken for damage.
#include "FileContents.h"
#include "TableFixtures.h"

#include "platform/core/FacilityError.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace quillane;
using namespace quillane::tablefixtures;
using quillane::test::fileContents;
using quillane::test::writeFileContents;

namespace {

// A fixed seed gives the same bytes on every run; bounded(256) gives each byte a value from 0 to
// 255.
QByteArray randomBytes(int size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// A real table of 2000 catalogue rows, as bytes.
QByteArray tableWithRows(const FieldDefs& fields) {
    // The file lives in a directory removed on return, so only its bytes are kept; the Table's
    // scope ends before they are read.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.cds"));
    {
        Table table;
        table.setFileName(path);
        table.create(fields);
        TableBatch batch(table);
        for (int i = 0; i < 2000; ++i) {
            table.append();
            // Field 1 gets a long text in every row, so the file spans many pages and halving it
            // cuts through them.
            table.setValue(1, QStringLiteral("value %1 with some length to fill pages").arg(i));
            table.post();
        }
    }
    return fileContents(path);
}

// A readable SQLite file whose only table is photos, so it is a database but not a catalogue
// table.
QByteArray foreignDatabase() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("other.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "foreign");
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        query.exec(QStringLiteral("CREATE TABLE photos(ID INTEGER PRIMARY KEY, Name TEXT)"));
        query.exec(QStringLiteral("INSERT INTO photos(Name) VALUES('x')"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    return fileContents(path);
}

} // namespace

// Each slot gets its own directory with a Favorites.cds path in it, and cleanup requires no
// database connection left registered afterwards.
class TstTableRecovery : public QObject {
    Q_OBJECT

private:
    QScopedPointer<QTemporaryDir> m_dir;
    QString m_file;

private slots:
    void init() {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        m_file = m_dir->filePath(QStringLiteral("Favorites.cds"));
    }

    void cleanup() { QCOMPARE(QSqlDatabase::connectionNames(), QStringList()); }

    // Every row must count as damage: non-tables, cut or garbled copies of a real table, another
    // database, and a table built from optionFields. "garbled pages" keeps the size: for 4097
    // bytes, 2048 real plus 2049 random.
    void damagedFileIsMovedAsideAndReplaced_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("random bytes") << randomBytes(8192, 7);
        QTest::newRow("text file") << QByteArray("Style=Air.Style\nLeft=50\nTop=50\n");
        QTest::newRow("empty file") << QByteArray();
        const QByteArray table = tableWithRows(catalogueFields());
        QTest::newRow("truncated table") << table.left(table.size() / 2);
        QTest::newRow("header only") << table.left(100);
        QTest::newRow("garbled pages")
            << table.left(table.size() / 2) + randomBytes(int(table.size() - table.size() / 2), 9);
        QTest::newRow("another program's database") << foreignDatabase();
        QTest::newRow("table with other columns") << tableWithRows(optionFields());
    }

    // Plain open must throw a TableError marked damaged that names the file and leave the bytes
    // alone; openOrRecover then moves them to the first free name, here plain .damaged in a fresh
    // directory.
    void damagedFileIsMovedAsideAndReplaced() {
        QFETCH(QByteArray, content);
        QVERIFY(writeFileContents(m_file, content));

        {
            // Plain opening refuses, says the file is damaged, and leaves it alone.
            Table table;
            table.setFileName(m_file);
            try {
                table.open(catalogueFields());
                QFAIL("a damaged file opened");
            } catch (const TableError& error) {
                QVERIFY2(error.damaged(), qPrintable(error.message()));
                QVERIFY(error.message().contains(QStringLiteral("Favorites.cds")));
            }
            QVERIFY(!table.isOpen());
            QCOMPARE(fileContents(m_file), content);
        }

        Table table;
        table.setFileName(m_file);
        const OpenOutcome outcome = table.openOrRecover(catalogueFields());
        QCOMPARE(outcome.status, OpenOutcome::Status::Recovered);
        QCOMPARE(outcome.movedTo, m_file + QStringLiteral(".damaged"));
        QVERIFY2(outcome.message.contains(QStringLiteral("\"Favorites.cds.damaged\"")),
                 qPrintable(outcome.message));
        QCOMPARE(fileContents(outcome.movedTo), content);
        // The new table is open, empty, and a table in its file.
        QVERIFY(table.isOpen());
        QCOMPARE(table.recordCount(), 0);
        appendPicture(table, QStringLiteral("a.jpg"), QStringLiteral("/a.jpg"));
        table.close();
        // After closing, opening again gives Opened, not Recovered, so the new file is a working
        // table.
        QCOMPARE(table.openOrRecover(catalogueFields()).status, OpenOutcome::Status::Opened);
        QCOMPARE(table.recordCount(), 1);
    }

    // With .damaged and .damaged.1 taken the file goes to .damaged.2 and the older files keep
    // their bytes; the journal moves under the new name plus -journal, so none is left beside the
    // new table.
    void takenNamesAreNumberedAndTheJournalGoesAlong() {
        const QString damaged = m_file + QStringLiteral(".damaged");
        QVERIFY(writeFileContents(damaged, "first"));
        QVERIFY(writeFileContents(damaged + QStringLiteral(".1"), "second"));
        QVERIFY(writeFileContents(m_file, "not a table at all, the third"));
        // A journal that SQLite does not play back by itself (an empty one) must not stay
        // behind to meet the new table.
        QVERIFY(writeFileContents(m_file + QStringLiteral("-journal"), QByteArray()));

        Table table;
        table.setFileName(m_file);
        const OpenOutcome outcome = table.openOrRecover(catalogueFields());
        QCOMPARE(outcome.status, OpenOutcome::Status::Recovered);
        QCOMPARE(outcome.movedTo, damaged + QStringLiteral(".2"));
        QCOMPARE(fileContents(damaged), QByteArray("first"));
        QCOMPARE(fileContents(damaged + QStringLiteral(".1")), QByteArray("second"));
        QCOMPARE(fileContents(outcome.movedTo), QByteArray("not a table at all, the third"));
        QVERIFY(QFile::exists(outcome.movedTo + QStringLiteral("-journal")));
        QVERIFY(!QFile::exists(m_file + QStringLiteral("-journal")));
        QCOMPARE(table.recordCount(), 0);
    }

    // A second openOrRecover on the open table gives Opened with an empty message, and the folder
    // then holds only the table file.
    void missingFileIsCreatedAndAGoodOneOpened() {
        Table table;
        table.setFileName(m_file);
        QCOMPARE(table.openOrRecover(catalogueFields()).status, OpenOutcome::Status::Created);
        appendPicture(table, QStringLiteral("a.jpg"), QStringLiteral("/a.jpg"));
        const OpenOutcome outcome = table.openOrRecover(catalogueFields());
        QCOMPARE(outcome.status, OpenOutcome::Status::Opened);
        QVERIFY(outcome.message.isEmpty());
        QCOMPARE(table.recordCount(), 1);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"Favorites.cds"});
    }

    // A directory at the table's path throws FacilityError and nothing is renamed.
    void aFolderInTheTablesPlaceIsNotDamage() {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Favorites.cds")));
        Table table;
        table.setFileName(m_file);
        QVERIFY_THROWS_EXCEPTION(FacilityError, table.openOrRecover(catalogueFields()));
        QVERIFY(QFileInfo(m_file).isDir());
        QVERIFY(!QFile::exists(m_file + QStringLiteral(".damaged")));
    }

    // Write-only permission makes a valid table unreadable: this must throw FacilityError rather
    // than move it aside, and it opens normally once read permission is back. Root reads
    // regardless, hence the skip.
    void anUnreadableTableIsNotDamage() {
        if (::geteuid() == 0)
            QSKIP("permissions do not apply to root");
        {
            Table good;
            good.setFileName(m_file);
            good.create(catalogueFields());
        }
        QFile::setPermissions(m_file, QFileDevice::WriteOwner);
        Table table;
        table.setFileName(m_file);
        QVERIFY_THROWS_EXCEPTION(FacilityError, table.openOrRecover(catalogueFields()));
        QVERIFY(!QFile::exists(m_file + QStringLiteral(".damaged")));
        QFile::setPermissions(m_file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(table.openOrRecover(catalogueFields()).status, OpenOutcome::Status::Opened);
    }
};

QTEST_GUILESS_MAIN(TstTableRecovery)
#include "tst_table_recovery.moc"
