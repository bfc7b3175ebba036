// The table facility on real files: creating, reading back, the cursor, orders, editing,
// deleting, cutting text to width, batches, and connections that are released.
#include "FileContents.h"
#include "TableFixtures.h"

#include "platform/core/FacilityError.h"
#include "platform/table/Table.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

using namespace quillane;
using namespace quillane::tablefixtures;

namespace {

// Walks the whole table with the cursor, from first() until eof(), and returns the Name text of
// each row in the current order. It leaves the cursor at the end, and a row with a Null Name gives
// an empty string.
QStringList namesInOrder(Table& table) {
    QStringList names;
    for (table.first(); !table.eof(); table.next())
        names << table.text(QStringLiteral("Name"));
    return names;
}

// Works the same way as namesInOrder but collects the ID of each row as an int, so a test can see
// which rows are left and in what order.
QList<int> idsInOrder(Table& table) {
    QList<int> ids;
    for (table.first(); !table.eof(); table.next())
        ids << table.value(QStringLiteral("ID")).toInt();
    return ids;
}

} // namespace

// Each test slot runs against real table files in a fresh temporary directory. The cleanup slot
// then checks that every Table made in the slot has released its Qt SQL connection, whether it was
// closed or only destroyed.
class TstTable : public QObject {
    Q_OBJECT

private:
    // Builds a path inside the current test's directory. It is only valid after init() has made
    // that directory.
    QString file(const QString& name) const { return m_dir->filePath(name); }
    // Reset in every init(), so no test sees another's files; the old directory is removed when it
    // is replaced.
    QScopedPointer<QTemporaryDir> m_dir;

private slots:
    void init() {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        // A connection that is not released shows as a warning of Qt SQL.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QSqlDatabase")));
    }

    // Runs after the slot's locals are destroyed. A connection name still registered here means
    // some Table kept its connection past its own lifetime.
    void cleanup() { QCOMPARE(QSqlDatabase::connectionNames(), QStringList()); }

    // The definitions handed to create() are stored in the file itself, so a later open() with no
    // argument rebuilds the same FieldDefs.
    void createKeepsDefinitionsInTheFile() {
        Table table;
        table.setFileName(file(QStringLiteral("Options.cds")));
        table.create(optionFields());
        QVERIFY(QFile::exists(table.fileName()));
        QVERIFY(table.isOpen());
        QCOMPARE(table.recordCount(), 0);
        QVERIFY(table.bof() && table.eof());
        table.close();

        Table reopened;
        reopened.setFileName(file(QStringLiteral("Options.cds")));
        reopened.open();
        // This holds only if each FieldDef compares equal, member by member, including widths and
        // the last flag.
        QCOMPARE(reopened.fields(), optionFields());
        QCOMPARE(reopened.recordCount(), 0);
        QVERIFY(reopened.eof());
        // Only the table file: no journal or scratch file is left beside it.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"Options.cds"});
    }

    // A file written before later columns existed opens with them added, Null in its rows;
    // a file whose columns differ otherwise is still refused as damaged.
    void laterColumnsAreAddedToAnOlderFile_data() {
        // The columns appended after the older file's two columns.
        QTest::addColumn<FieldDefs>("added");
        // Whether opening with the longer definitions should succeed.
        QTest::addColumn<bool>("opens");
        const FieldDef number{QStringLiteral("Extra"), FieldType::Integer, 0, false};
        const FieldDef text{QStringLiteral("Note"), FieldType::Text, 10, false};
        QTest::newRow("one column") << FieldDefs{number} << true;
        QTest::newRow("two columns") << FieldDefs{number, text} << true;
        // An AutoInc column cannot be added to existing rows, so this file is refused.
        QTest::newRow("an auto-increment")
            << FieldDefs{{"Serial", FieldType::AutoInc, 0, false}} << false;
    }
    void laterColumnsAreAddedToAnOlderFile() {
        QFETCH(FieldDefs, added);
        QFETCH(bool, opens);
        const FieldDefs older{{QStringLiteral("Name"), FieldType::Text, 20, false},
                              {QStringLiteral("Count"), FieldType::Integer, 0, false}};
        const QString path = file(QStringLiteral("Old.cds"));
        {
            Table table;
            table.setFileName(path);
            table.create(older);
            table.append();
            table.setValue(QStringLiteral("Name"), QStringLiteral("kept"));
            table.setValue(QStringLiteral("Count"), 3);
            table.post();
        }
        // The added columns follow the old ones, so the older rows line up with the front of the
        // new definitions.
        const FieldDefs newer = older + added;
        Table table;
        table.setFileName(path);
        // For the refused case only the exception is checked, because nothing else about the file
        // should change.
        if (!opens) {
            QVERIFY_THROWS_EXCEPTION(FacilityError, table.open(newer));
            return;
        }
        table.open(newer);
        QCOMPARE(table.fields(), newer);
        QCOMPARE(table.recordCount(), 1);
        table.first();
        QCOMPARE(table.text(QStringLiteral("Name")), QStringLiteral("kept"));
        QCOMPARE(table.value(QStringLiteral("Count")).toInt(), 3);
        // Rows written before the columns existed read as Null in every added column.
        for (const FieldDef& field : added)
            QVERIFY(table.isNull(field.name));
        table.edit();
        // The text "7" goes into the last added column. In the "one column" row that is the
        // Integer Extra, so the text is converted; in "two columns" it is the Text Note. Both read
        // back below as "7".
        table.setValue(added.last().name, QStringLiteral("7"));
        table.post();
        table.close();
        // The added columns are now the file's own: a plain reopening sees them.
        Table reopened;
        reopened.setFileName(path);
        reopened.open();
        QCOMPARE(reopened.fields(), newer);
        reopened.first();
        QCOMPARE(reopened.text(added.last().name), QStringLiteral("7"));
        // An older file is never cut down to fewer columns.
        reopened.close();
        // Opening with fewer fields than the file now holds throws, so the file's columns are
        // never dropped.
        QVERIFY_THROWS_EXCEPTION(FacilityError, reopened.open(older));
    }

    void valuesOfEveryTypeSurviveReopening() {
        // A leap day with milliseconds, so the check below shows the date and the sub-second part
        // both survive storage.
        const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58, 120));
        {
            Table table;
            table.setFileName(file(QStringLiteral("Options.cds")));
            table.create(optionFields());
            table.append();
            table.setValue(QStringLiteral("Style"), QStringLiteral("Air.Style"));
            table.setValue(QStringLiteral("UseHGrid"), true);
            // The field name matches without regard to case, and the text "False" is turned into
            // the Boolean false that is read back below.
            table.setValue(QStringLiteral("usevgrid"), QStringLiteral("False"));
            table.setValue(QStringLiteral("LastUpdated"), when);
            table.setValue(QStringLiteral("Left"), -50);
            // By index: optionFields has ID at 0, Style 1, StartPicture 2, UseHGrid 3, UseVGrid 4,
            // LastUpdated 5 and Left 6, so 7 is Top. The text "60" is stored as the integer 60.
            table.setValue(6 + 1, QStringLiteral("60"));
            table.setValue(QStringLiteral("Height"), 590);
            table.post();
            // After post the cursor stays on the posted row, so its ID can be read; the first row
            // of a new table gets 1.
            QCOMPARE(table.value(QStringLiteral("ID")).toInt(), 1);
        }
        Table table;
        table.setFileName(file(QStringLiteral("Options.cds")));
        table.open(optionFields());
        // Only one row exists, so this order changes nothing here; it only shows the call is
        // accepted on a reopened table.
        table.setIndexFieldNames(QStringLiteral("ID"));
        QCOMPARE(table.recordCount(), 1);
        table.first();
        QCOMPARE(table.value(QStringLiteral("Style")), QVariant(QStringLiteral("Air.Style")));
        QCOMPARE(table.value(QStringLiteral("UseHGrid")), QVariant(true));
        QCOMPARE(table.value(QStringLiteral("UseVGrid")), QVariant(false));
        QCOMPARE(table.value(QStringLiteral("LastUpdated")).toDateTime(), when);
        QCOMPARE(table.value(QStringLiteral("Left")), QVariant(-50));
        QCOMPARE(table.value(QStringLiteral("Top")), QVariant(60));
        QCOMPARE(table.value(QStringLiteral("Height")), QVariant(590));
        // Never written: Null, read as empty text.
        QVERIFY(table.isNull(QStringLiteral("Width")));
        QVERIFY(table.isNull(QStringLiteral("StartPicture")));
        QCOMPARE(table.text(QStringLiteral("LocalUser")), QString());
        // A negative value is a value, not Null.
        QVERIFY(!table.isNull(QStringLiteral("Left")));
    }

    void textIsCutToWidthUnlessStoredWhole_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");
        // Sixty characters against Name's width of 50.
        const QString name60 = QString(60, u'n');
        QTest::newRow("name over 50") << "Name" << name60 << QString(50, u'n');
        QTest::newRow("name of 50") << "Name" << QString(50, u'n') << QString(50, u'n');
        // The text is 15 characters and Type's width is 10, so C, :, \, s, c, a, n, s, \, p are
        // kept. The value is set directly, not through appendPicture's cut at the dot.
        QTest::newRow("type without dot") << "Type"
                                          << "C:\\scans\\page1"
                                          << "C:\\scans\\p";
        // 120 characters that each take two bytes in UTF-8. They are cut to 100 characters, not to
        // 100 bytes, which would leave 50.
        const QString accented = QString(120, QChar(0x00E9));
        QTest::newRow("description counts characters")
            << "Description" << accented << QString(100, QChar(0x00E9));
        // A character outside the basic plane is one character: never split in half.
        const QString emoji = QStringLiteral("123456789") + QString::fromUcs4(U"\U0001F600x");
        // Nine digits, then a surrogate pair, then x: 12 UTF-16 units. Cut to 10 characters this
        // keeps the digits and the whole pair, which is 11 units, and drops x.
        QTest::newRow("pair at the cut") << "Type" << emoji << emoji.left(11);
        // Builds a path over 300 units long. It is kept whole because Path's definition has true
        // in its last member, even though its width is 150.
        QString path = QStringLiteral("/home/user/");
        while (path.size() < 300)
            path += QString::fromUcs4(U"Écran_日本語_");
        path += QStringLiteral(".jpg");
        QTest::newRow("path stored whole") << "Path" << path << path;
        // A null QString is stored as empty text; the reopened row is not Null.
        QTest::newRow("empty text stays empty, not Null") << "Path" << QString() << "";
    }

    void textIsCutToWidthUnlessStoredWhole() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, stored);
        {
            Table table;
            table.setFileName(file(QStringLiteral("Favorites.cds")));
            table.create(catalogueFields());
            table.append();
            table.setValue(field, value);
            // text() already shows the cut value before post, so the cut happens in setValue, not
            // when writing.
            QCOMPARE(table.text(field), stored); // cut already when assigned
            table.post();
        }
        Table table;
        table.setFileName(file(QStringLiteral("Favorites.cds")));
        table.open();
        QVERIFY(!table.isNull(field));
        QCOMPARE(table.text(field), stored);
        // The whole value finds a row stored whole; a cut one is never found by its whole value.
        QCOMPARE(table.locate(field, value), stored == value);
    }

    void idsGrowInTheOrderOfAddingAndAreNeverReused() {
        Table table;
        table.setFileName(file(QStringLiteral("History.cds")));
        table.create(catalogueFields());
        QCOMPARE(appendPicture(table, "a", "/p/a.jpg"), 1);
        QCOMPARE(appendPicture(table, "b", "/p/b.jpg"), 2);
        QCOMPARE(appendPicture(table, "c", "/p/c.jpg"), 3);
        // After the three appends the cursor is on the last posted row, so row 3 is the one
        // deleted.
        table.deleteRow(); // the newest row
        table.close();
        table.open();
        // Even after reopening, the next ID is 4 and not 3: a deleted row's ID is not handed out
        // again.
        QCOMPARE(appendPicture(table, "d", "/p/d.jpg"), 4);
        QCOMPARE(idsInOrder(table), (QList<int>{1, 2, 4}));
    }

    void editPostCancelAndClose() {
        Table table;
        table.setFileName(file(QStringLiteral("Favorites.cds")));
        table.create(catalogueFields());
        appendPicture(table, "a.jpg", "/p/a.jpg");

        table.edit();
        QCOMPARE(table.state(), Table::State::Edit);
        table.setValue(QStringLiteral("Description"), QStringLiteral("changed"));
        // cancel restores the row as it was before edit(), dropping the unposted Description.
        table.cancel();
        QCOMPARE(table.text(QStringLiteral("Description")), QStringLiteral("a.jpg Description"));

        table.edit();
        table.setValue(QStringLiteral("Description"), QStringLiteral("posted"));
        table.post();
        // An edit still open at close is dropped, and so is an append.
        table.edit();
        table.setValue(QStringLiteral("Description"), QStringLiteral("dropped"));
        // close() throws away the pending edit instead of posting it.
        table.close();
        table.open();
        table.append();
        table.setValue(QStringLiteral("Name"), QStringLiteral("never stored"));
        table.close();

        table.open();
        // After reopening, the single row is current, so its Description can be read without
        // first().
        QCOMPARE(table.recordCount(), 1);
        QCOMPARE(table.text(QStringLiteral("Description")), QStringLiteral("posted"));
    }

    void movingPostsAPendingChange() {
        Table table;
        table.setFileName(file(QStringLiteral("Favorites.cds")));
        table.create(catalogueFields());
        table.append();
        table.setValue(QStringLiteral("Name"), QStringLiteral("a"));
        // Moving the cursor while appending posts the row first: the state is back to Browse and
        // the count is 1.
        table.first();
        QCOMPARE(table.state(), Table::State::Browse);
        QCOMPARE(table.recordCount(), 1);
        // Edit on an empty table appends, as a dataset does.
        Table other;
        other.setFileName(file(QStringLiteral("Other.cds")));
        other.create(catalogueFields());
        // With no row to edit, edit() starts an append and the state becomes Insert.
        other.edit();
        QCOMPARE(other.state(), Table::State::Insert);
    }

    void ordersByFieldNames_data() {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QStringList>("names");
        // Rows added: c, A, b, (Null), b, a. Null sorts first; ties keep the order of adding;
        // capitals sort before small letters.
        QTest::newRow("ID") << "ID" << QStringList{"c", "A", "b", "", "b", "a"};
        QTest::newRow("empty: order of adding") << "" << QStringList{"c", "A", "b", "", "b", "a"};
        // The Null Name comes first, then A before a, and the two b rows in the order they were
        // added.
        QTest::newRow("Name") << "Name" << QStringList{"", "A", "a", "b", "b", "c"};
        // /1.jpg is b; /2.jpg is shared by the Null row and a, which keep their order of adding;
        // then /3.jpg c, /5.png b and /6.png A.
        QTest::newRow("Path") << "Path" << QStringList{"b", "", "a", "c", "b", "A"};
        // A semicolon joins fields, and the later one breaks ties in the earlier. The jpg rows c,
        // b, a sort to a, b, c; the png rows A, b and Null sort to Null, A, b.
        QTest::newRow("Type;Name") << "Type;Name" << QStringList{"a", "b", "c", "", "A", "b"};
    }

    void ordersByFieldNames() {
        QFETCH(QString, order);
        QFETCH(QStringList, names);
        Table table;
        table.setFileName(file(QStringLiteral("History.cds")));
        table.create(catalogueFields());
        appendPicture(table, "c", "/3.jpg");
        appendPicture(table, "A", "/6.png");
        appendPicture(table, "b", "/5.png");
        table.append();
        table.setValue(QStringLiteral("Path"), QStringLiteral("/2.jpg"));
        table.setValue(QStringLiteral("Type"), QStringLiteral("png"));
        table.post();
        appendPicture(table, "b", "/1.jpg");
        appendPicture(table, "a", "/2.jpg");

        // The order is set after all rows are added, so the sort has to place rows that already
        // exist.
        table.setIndexFieldNames(order);
        QCOMPARE(namesInOrder(table), names);
        // The order stays across closing and opening, as the sort commands need.
        table.close();
        table.open();
        QCOMPARE(namesInOrder(table), names);
        // And backwards.
        QStringList backwards;
        // prepend rebuilds the forward order from a walk that runs from last() back to bof().
        for (table.last(); !table.bof(); table.prior())
            backwards.prepend(table.text(QStringLiteral("Name")));
        QCOMPARE(backwards, names);
        // And page by page, as the grid reads it: pages in the second half are read from the
        // end, a page may run past the last row, and one past it is empty.
        for (int size : {1, 4}) {
            QStringList paged;
            for (int offset = 0; offset < names.size(); offset += size) {
                for (const TableRow& row : table.readRows(offset, size))
                    paged << row.values.at(1).toString();
            }
            QCOMPARE(paged, names);
        }
        // An offset of 8, past the six rows, returns no rows rather than failing.
        QVERIFY(table.readRows(int(names.size()) + 2, 4).isEmpty());
    }

    void reorderingKeepsTheCurrentRowAndItsPosition() {
        Table table;
        table.setFileName(file(QStringLiteral("History.cds")));
        table.create(catalogueFields());
        for (const char* name : {"d", "b", "a", "c"})
            appendPicture(table, QString::fromLatin1(name), QStringLiteral("/x.jpg"));
        // Rows were added as d, b, a, c, so in the order of adding b is at recNo 1 (recNo counts
        // from 0).
        QVERIFY(table.locate(QStringLiteral("Name"), QStringLiteral("b")));
        QCOMPARE(table.recNo(), 1);
        table.setIndexFieldNames(QStringLiteral("Name"));
        QCOMPARE(table.text(QStringLiteral("Name")), QStringLiteral("b"));
        // In the Name order a, b, c, d, b is still current and is still at position 1.
        QCOMPARE(table.recNo(), 1);
        QVERIFY(table.locate(QStringLiteral("Name"), QStringLiteral("d")));
        QCOMPARE(table.recNo(), 3);
        table.next();
        // next() on the last row sets eof() but leaves d current.
        QVERIFY(table.eof());
        QCOMPARE(table.text(QStringLiteral("Name")), QStringLiteral("d"));
        QVERIFY_THROWS_EXCEPTION(FacilityError,
                                 table.setIndexFieldNames(QStringLiteral("Missing")));
        // A failed setIndexFieldNames keeps the order that was set before.
        QCOMPARE(table.indexFieldNames(), QStringLiteral("Name"));
    }

    void locateIsExact() {
        Table table;
        table.setFileName(file(QStringLiteral("Favorites.cds")));
        table.create(catalogueFields());
        // The order is set on the empty table, before any rows exist.
        table.setIndexFieldNames(QStringLiteral("Path"));
        appendPicture(table, "beach.jpg", "/p/beach.jpg");
        appendPicture(table, "Beach.jpg", "/p/Beach.jpg");
        // An empty path gives an empty Type, which is stored as empty text, not Null.
        appendPicture(table, "none", QString());
        table.first();
        QVERIFY(table.locate(QStringLiteral("Path"), QStringLiteral("/p/beach.jpg")));
        QCOMPARE(table.text(QStringLiteral("Name")), QStringLiteral("beach.jpg"));
        QVERIFY(table.locate(QStringLiteral("Path"), QStringLiteral("/p/Beach.jpg")));
        QCOMPARE(table.text(QStringLiteral("Name")), QStringLiteral("Beach.jpg"));
        // No match: no move.
        QVERIFY(!table.locate(QStringLiteral("Path"), QStringLiteral("/P/BEACH.JPG")));
        QVERIFY(!table.locate(QStringLiteral("Path"), QStringLiteral("/p/beach")));
        // After the failed searches the cursor is still on the row the last successful locate
        // found.
        QCOMPARE(table.text(QStringLiteral("Name")), QStringLiteral("Beach.jpg"));
        // An empty current path finds the row stored with an empty path.
        QVERIFY(table.locate(QStringLiteral("Path"), QString()));
        QCOMPARE(table.text(QStringLiteral("Name")), QStringLiteral("none"));
        // Null is looked for with an invalid variant.
        QVERIFY(table.locate(QStringLiteral("DateAdded"), QVariant()));
        // Every row set Type, even to empty text, so none is Null there.
        QVERIFY(!table.locate(QStringLiteral("Type"), QVariant()));
        // The second row appended got ID 2.
        QVERIFY(table.locate(QStringLiteral("ID"), 2));
        QCOMPARE(table.text(QStringLiteral("Name")), QStringLiteral("Beach.jpg"));
    }

    void deleteMovesToTheNextRow() {
        Table table;
        table.setFileName(file(QStringLiteral("History.cds")));
        table.create(catalogueFields());
        for (const char* name : {"a", "b", "c"})
            appendPicture(table, QString::fromLatin1(name), QStringLiteral("/x.jpg"));
        QVERIFY(table.locate(QStringLiteral("Name"), QStringLiteral("b")));
        table.deleteRow();
        // Deleting a row makes the row after it current.
        QCOMPARE(table.text(QStringLiteral("Name")), QStringLiteral("c"));
        QVERIFY(!table.eof());
        // With no row after it, the row before becomes current and eof() is set.
        table.deleteRow(); // the last row: the one before becomes current, at the end
        QCOMPARE(table.text(QStringLiteral("Name")), QStringLiteral("a"));
        QVERIFY(table.eof());
        QCOMPARE(table.recordCount(), 1);
        // Deleting the row being appended only drops the append.
        table.append();
        table.deleteRow();
        // Deleting during an append only drops the unposted row; the stored row is untouched.
        QCOMPARE(table.recordCount(), 1);
    }

    void deletingAllRowsFromTheFirstEmptiesTheTable() {
        Table table;
        table.setFileName(file(QStringLiteral("History.cds")));
        table.create(catalogueFields());
        for (int i = 0; i < 5; ++i)
            appendPicture(table, QString::number(i), QStringLiteral("/x.jpg"));
        table.setIndexFieldNames(QStringLiteral("Name"));
        int deleted = 0;
        // There is no next() in the loop: each deleteRow moves on by itself, so the loop ends once
        // eof() is set after the last row is deleted.
        for (table.first(); !table.eof(); ++deleted)
            table.deleteRow();
        QCOMPARE(deleted, 5);
        QCOMPARE(table.recordCount(), 0);
        // An empty table reports bof() as well as eof().
        QVERIFY(table.bof());
    }

    void deleteOnAnEmptyTableFails() {
        Table table;
        table.setFileName(file(QStringLiteral("History.cds")));
        table.create(catalogueFields());
        // The throw leaves the table open and unchanged.
        QVERIFY_THROWS_EXCEPTION(FacilityError, table.deleteRow());
        QCOMPARE(table.recordCount(), 0);
        QVERIFY(table.isOpen());
        // The empty current row reads as empty text.
        QCOMPARE(table.text(QStringLiteral("Name")), QString());
    }

    void misuseFails() {
        Table table;
        table.setFileName(file(QStringLiteral("Options.cds")));
        // Opening a file that does not exist throws and does not create it.
        QVERIFY_THROWS_EXCEPTION(FacilityError, table.open());
        QVERIFY(!QFile::exists(table.fileName())); // opening never creates
        // Cursor moves and counts on a table that is not open throw.
        QVERIFY_THROWS_EXCEPTION(FacilityError, table.first());
        QVERIFY_THROWS_EXCEPTION(FacilityError, table.recordCount());

        table.create(optionFields());
        // The table is in Browse, so setValue is refused until edit() or append().
        QVERIFY_THROWS_EXCEPTION(FacilityError, table.setValue(QStringLiteral("Left"), 1));
        table.append();
        // An AutoInc ID is only given out by post, never set by hand.
        QVERIFY_THROWS_EXCEPTION(FacilityError, table.setValue(QStringLiteral("ID"), 7));
        // Text that is not a number cannot go into an Integer field.
        QVERIFY_THROWS_EXCEPTION(FacilityError, table.setValue(QStringLiteral("Left"), "wide"));
        QVERIFY_THROWS_EXCEPTION(FacilityError,
                                 table.setValue(QStringLiteral("Left"), qlonglong(1) << 40));
        // "yes" is refused for a Boolean, though "False" was accepted in
        // valuesOfEveryTypeSurviveReopening.
        QVERIFY_THROWS_EXCEPTION(FacilityError, table.setValue(QStringLiteral("UseHGrid"), "yes"));
        QVERIFY_THROWS_EXCEPTION(FacilityError, table.setValue(QStringLiteral("Nothing"), 1));
        // optionFields has 11 fields, indexed 0 to 10.
        QVERIFY_THROWS_EXCEPTION(FacilityError, table.value(11));
        // The failed assignments left the append open, so it can still be posted.
        table.post();
        table.close();

        // A second create never replaces the file.
        const QByteArray before = quillane::test::fileContents(table.fileName());
        // create on an existing file throws, and the file's bytes stay as they were.
        QVERIFY_THROWS_EXCEPTION(FacilityError, table.create(catalogueFields()));
        QFile after(table.fileName());
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
        // It is refused even with quite different definitions.
        QVERIFY_THROWS_EXCEPTION(FacilityError,
                                 table.create({{QStringLiteral("a"), FieldType::Text, 0, false}}));
    }

    void batchCommitsOnceAndAnnouncesOnce() {
        Table table;
        table.setFileName(file(QStringLiteral("History.cds")));
        table.create(catalogueFields());
        QSignalSpy changes(&table, &Table::rowsChanged);
        {
            // Until the batch ends, appends are not committed for other connections and
            // rowsChanged is held back.
            TableBatch batch(table);
            for (int i = 0; i < 50; ++i)
                appendPicture(table, QString::number(i), QStringLiteral("/x.jpg"));
            // Fifty appends inside the batch, and not one signal yet.
            QCOMPARE(changes.count(), 0);
            // Another reader does not see the rows before the batch ends.
            Table reader;
            reader.setFileName(table.fileName());
            reader.open();
            // A second Table on the same file sees none of the batch's rows.
            QCOMPARE(reader.recordCount(), 0);
        }
        // The batch ending in the destructor commits all the rows and emits rowsChanged once.
        QCOMPARE(changes.count(), 1);
        {
            TableBatch batch(table);
            for (table.first(); !table.eof();)
                table.deleteRow();
            // After an explicit commit, the destructor does not emit again: the count rises by one
            // only.
            batch.commit();
        }
        QCOMPARE(changes.count(), 2);
        Table reader;
        reader.setFileName(table.fileName());
        reader.open();
        QCOMPARE(reader.recordCount(), 0);
    }

    void signalsTellTheGridWhatChanged() {
        Table table;
        table.setFileName(file(QStringLiteral("Favorites.cds")));
        table.create(catalogueFields());
        QSignalSpy changes(&table, &Table::rowsChanged);
        QSignalSpy updates(&table, &Table::rowUpdated);
        QSignalSpy closes(&table, &Table::closed);
        QSignalSpy opens(&table, &Table::opened);
        const int id = appendPicture(table, "b", "/b.jpg");
        appendPicture(table, "a", "/a.jpg");
        // Each append outside a batch emits rowsChanged once.
        QCOMPARE(changes.count(), 2);
        table.setIndexFieldNames(QStringLiteral("Name"));
        // A new order is one more rowsChanged.
        QCOMPARE(changes.count(), 3);
        QVERIFY(table.gotoRowId(id));
        table.edit();
        table.setValue(QStringLiteral("Description"), QStringLiteral("in place"));
        table.post();
        // A change that cannot move the row, since Name is the order, emits rowUpdated with the
        // row's ID as its first argument, not rowsChanged.
        QCOMPARE(updates.count(), 1);
        QCOMPARE(updates.at(0).at(0).toLongLong(), qint64(id));
        table.edit();
        table.setValue(QStringLiteral("Name"), QStringLiteral("0")); // moves in the Name order
        table.post();
        // Renaming the row to "0" moves it ahead of "a" in the Name order, so the change is
        // reported as rowsChanged and the row lands at recNo 0.
        QCOMPARE(changes.count(), 4);
        QCOMPARE(table.recNo(), 0);
        table.close();
        table.open();
        QCOMPARE(closes.count(), 1);
        // close() and open() each emit their signal once.
        QCOMPARE(opens.count(), 1);
    }

    void countAndRowsFollowOtherWriters() {
        Table mine;
        mine.setFileName(file(QStringLiteral("History.cds")));
        mine.create(catalogueFields());
        appendPicture(mine, "mine", "/m.jpg");
        Table other;
        other.setFileName(mine.fileName());
        other.open();
        // The other Table sees the row the first one posted.
        QCOMPARE(other.recordCount(), 1);
        appendPicture(other, "other", "/o.jpg");
        appendPicture(mine, "mine again", "/m2.jpg");
        // Both counts include rows posted through the other Table, so the count is read from the
        // file, not kept in each object.
        QCOMPARE(mine.recordCount(), 3);
        QCOMPARE(other.recordCount(), 3);
        // With no order set, the rows come in the order they were added, whichever Table added
        // them.
        QCOMPARE(namesInOrder(other), (QStringList{"mine", "other", "mine again"}));
        other.first();
        other.deleteRow();
        QCOMPARE(mine.recordCount(), 2);
        QCOMPARE(other.recordCount(), 2);
    }

    void manyTablesReleaseTheirConnections() {
        // Twenty rounds over three files: t0 gets i = 0, 3, 6, 9, 12, 15 and 18, so seven rows.
        for (int i = 0; i < 20; ++i) {
            Table table;
            table.setFileName(file(QStringLiteral("t%1.cds").arg(i % 3)));
            if (QFile::exists(table.fileName()))
                table.open();
            else
                table.create(catalogueFields());
            appendPicture(table, QString::number(i), QStringLiteral("/x.jpg"));
            // Only odd rounds close the table explicitly, so both ways of releasing a connection
            // are checked by cleanup.
            if (i % 2)
                table.close(); // the others are released by the destructor
        }
        Table table;
        table.setFileName(file(QStringLiteral("t0.cds")));
        table.open();
        QCOMPARE(table.recordCount(), 7);
    }
};

// Runs the tests under a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TstTable)
#include "tst_table.moc"
