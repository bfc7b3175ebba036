// The grid binding: columns and rows as the table has them, attach and detach, read-only until
// editing is allowed, edits posted to the file, current row <-> grid row, and a table of
// 100,000 rows read in pages.
#include "TableFixtures.h"

#include "platform/table/Table.h"
#include "platform/table/TableModel.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace quillane;
using namespace quillane::tablefixtures;

namespace {

// Reads one field of every grid row through the model's DisplayRole data, so comparing the list
// checks both the row count and the row order the grid shows.
QStringList column(const TableModel& model, int field) {
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.data(model.index(row, field)).toString();
    return values;
}

// Fills a new catalogue table with `rows` rows in one statement: ID i has the Path
// /pictures/<i>.jpg and a Name that puts it at position (i * 7919) % rows in the Name order.
void fillCatalogue(const QString& path, int rows) {
    {
        // The Table goes out of scope before the raw SQLite connection opens the same file, so the
        // two never have it open at once.
        Table table;
        table.setFileName(path);
        table.create(catalogueFields());
    }
    {
        // A named connection keeps this apart from the default one; db and query are destroyed
        // with the inner scope before removeDatabase runs, as Qt needs for removing a connection
        // that is no longer in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "fill");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        // 7919 shares no factor with 100000, so (i * 7919) % rows takes every value 0 to rows - 1
        // exactly once for i = 1..rows: i = 1 gives pic007919.jpg and i = rows gives
        // pic000000.jpg.
        QVERIFY(query.exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < %1) "
                           "INSERT INTO records(Name, Description, Path, Type, DateAdded) "
                           "SELECT printf('pic%06d.jpg', (i * 7919) % %1), 'd', "
                           "printf('/pictures/%d.jpg', i), 'jpg', '1.1.2024 10:00:00' FROM n")
                .arg(rows)));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

} // namespace

// Every slot shares one Table and one TableModel, which init closes, resets and rebinds, each over
// a fresh temporary directory.
class TstTableModel : public QObject {
    Q_OBJECT

private:
    // init resets this, which deletes the previous slot's directory along with its files.
    QScopedPointer<QTemporaryDir> m_dir;
    Table m_table;
    // Declared after m_table, so it is destroyed first while the table it is bound to still
    // exists.
    TableModel m_model;

    // The rows get IDs 1 to 3 in the order c, a, b; their Paths sort as /a/b, /b/c, /c/a, so the
    // Path order is b, c, a.
    void openFavorites() {
        m_table.setFileName(m_dir->filePath(QStringLiteral("Favorites.cds")));
        m_table.create(catalogueFields());
        appendPicture(m_table, QStringLiteral("c.jpg"), QStringLiteral("/b/c.jpg"));
        appendPicture(m_table, QStringLiteral("a.jpg"), QStringLiteral("/c/a.jpg"));
        appendPicture(m_table, QStringLiteral("b.jpg"), QStringLiteral("/a/b.jpg"));
    }

private slots:
    // Clearing the index puts rows back in append order, and turning editing off undoes
    // setEditable(true) from an earlier slot.
    void init() {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        m_table.close();
        m_table.setIndexFieldNames(QString());
        m_model.setTable(&m_table);
        m_model.attach();
        m_model.setEditable(false);
    }

    void showsFieldsAsColumnsAndRowsInTheTablesOrder() {
        openFavorites();
        QCOMPARE(m_model.columnCount(), 6);
        QStringList headers;
        for (int i = 0; i < m_model.columnCount(); ++i)
            headers << m_model.headerData(i, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{"ID", "Name", "Description", "Path", "Type", "DateAdded"}));
        QCOMPARE(column(m_model, 1), (QStringList{"c.jpg", "a.jpg", "b.jpg"}));
        // Setting the index on the table alone reorders the grid; the model is not told.
        m_table.setIndexFieldNames(QStringLiteral("Path"));
        QCOMPARE(column(m_model, 1), (QStringList{"b.jpg", "c.jpg", "a.jpg"}));
        // EditRole gives the raw value: row 0 in Path order is b.jpg, appended third, so its ID is
        // the integer 3.
        QCOMPARE(m_model.data(m_model.index(0, 0), Qt::EditRole), QVariant(3));
        QVERIFY(!m_model.data(m_model.index(0, 5)).isValid()); // Null
        // A cell too narrow for its text shows the whole of it as a tool tip.
        QCOMPARE(m_model.data(m_model.index(0, 3), Qt::ToolTipRole),
                 m_model.data(m_model.index(0, 3), Qt::DisplayRole));
        QVERIFY(!m_model.data(m_model.index(0, 3), Qt::ToolTipRole).toString().isEmpty());
    }

    // Appending and deleting through the table, not the model, is enough for the grid to follow;
    // deleteRow removes the first row in append order, c.jpg.
    void followsAppendsAndDeletes() {
        openFavorites();
        appendPicture(m_table, QStringLiteral("d.jpg"), QStringLiteral("/d.jpg"));
        QCOMPARE(m_model.rowCount(), 4);
        QCOMPARE(m_model.data(m_model.index(3, 1)).toString(), QStringLiteral("d.jpg"));
        m_table.first();
        m_table.deleteRow();
        QCOMPARE(column(m_model, 1), (QStringList{"a.jpg", "b.jpg", "d.jpg"}));
    }

    void detachedShowsNothingUntilAttachedAgain() {
        openFavorites();
        m_model.detach();
        QCOMPARE(m_model.columnCount(), 0);
        QCOMPARE(m_model.rowCount(), 0);
        // Reopening the table does not attach a detached grid.
        m_table.close();
        m_table.open();
        QCOMPARE(m_model.columnCount(), 0);
        appendPicture(m_table, QStringLiteral("d.jpg"), QStringLiteral("/d.jpg"));
        QCOMPARE(m_model.rowCount(), 0);
        m_model.attach();
        QCOMPARE(m_model.columnCount(), 6);
        QCOMPARE(m_model.rowCount(), 4);
        // An attached grid shows nothing while its table is closed, and the rows again when
        // the table opens.
        m_table.close();
        QCOMPARE(m_model.columnCount(), 0);
        QCOMPARE(m_model.rowCount(), 0);
        m_table.open();
        QCOMPARE(m_model.rowCount(), 4);
    }

    void readOnlyUntilEditingIsAllowed() {
        openFavorites();
        // Row 1 in append order is a.jpg, whose description "a.jpg Description" comes from
        // appendPicture.
        const QModelIndex description = m_model.index(1, 2);
        QVERIFY(!(m_model.flags(description) & Qt::ItemIsEditable));
        QVERIFY(!m_model.setData(description, QStringLiteral("refused")));
        QCOMPARE(m_model.data(description).toString(), QStringLiteral("a.jpg Description"));

        m_model.setEditable(true);
        // Every field but ID becomes editable; ID, field 0, stays read-only.
        for (int field = 1; field < 6; ++field)
            QVERIFY(m_model.flags(m_model.index(0, field)) & Qt::ItemIsEditable);
        QVERIFY(!(m_model.flags(m_model.index(0, 0)) & Qt::ItemIsEditable));
        QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
        QVERIFY(m_model.setData(description, QStringLiteral("Sunset at the beach")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_model.data(description).toString(), QStringLiteral("Sunset at the beach"));
        // The edit is in the file already, and the edited row is the table's current row.
        QCOMPARE(m_table.text(QStringLiteral("Name")), QStringLiteral("a.jpg"));
        // A second Table on the same file shows the value was written to the file, not only held
        // by the model.
        Table reader;
        reader.setFileName(m_table.fileName());
        reader.open();
        QVERIFY(reader.locate(QStringLiteral("Name"), QStringLiteral("a.jpg")));
        QCOMPARE(reader.text(QStringLiteral("Description")), QStringLiteral("Sunset at the beach"));
    }

    // In Name order row 0 is a.jpg; renamed z.jpg it sorts last, the edited row stays current and
    // maps to grid row 2. QTRY_COMPARE gives the reorder event-loop turns to arrive.
    void anEditThatMovesTheRowReordersTheGrid() {
        openFavorites();
        m_table.setIndexFieldNames(QStringLiteral("Name"));
        m_model.setEditable(true);
        QVERIFY(m_model.setData(m_model.index(0, 1), QStringLiteral("z.jpg")));
        QTRY_COMPARE(column(m_model, 1), (QStringList{"b.jpg", "c.jpg", "z.jpg"}));
        QCOMPARE(m_model.rowOfCurrent(), 2);
    }

    // Column 6 holds the integer Left, set to 50; the text "wide" is refused at once and failed is
    // emitted later, hence the wait. The table ends in Browse with 50 kept, and a boolean set true
    // shows as the text "True".
    void aRefusedValueIsReportedAndNothingChanges() {
        m_table.setFileName(m_dir->filePath(QStringLiteral("Options.cds")));
        m_table.create(optionFields());
        m_table.append();
        m_table.setValue(QStringLiteral("Left"), 50);
        m_table.setValue(QStringLiteral("UseHGrid"), true);
        m_table.post();
        m_model.setEditable(true);
        QSignalSpy failed(&m_model, &TableModel::failed);
        QVERIFY(!m_model.setData(m_model.index(0, 6), QStringLiteral("wide")));
        QVERIFY(failed.wait(5000));
        QVERIFY(failed.at(0).at(0).toString().contains(QStringLiteral("Left")));
        QCOMPARE(m_table.state(), Table::State::Browse);
        QCOMPARE(m_table.value(QStringLiteral("Left")), QVariant(50));
        QCOMPARE(m_model.data(m_model.index(0, 6)), QVariant(50));
        QCOMPARE(m_model.data(m_model.index(0, 3)), QVariant(QStringLiteral("True")));
    }

    // In Path order the grid rows are b, c, a: row 2 makes /c/a.jpg current, locating /b/c.jpg
    // maps back to row 1, row 3 is past the end, and a detached model answers -1.
    void currentRowAndGridRowMapBothWays() {
        openFavorites();
        m_table.setIndexFieldNames(QStringLiteral("Path"));
        QVERIFY(m_model.makeCurrent(2));
        QCOMPARE(m_table.text(QStringLiteral("Path")), QStringLiteral("/c/a.jpg"));
        QVERIFY(m_table.locate(QStringLiteral("Path"), QStringLiteral("/b/c.jpg")));
        QCOMPARE(m_model.rowOfCurrent(), 1);
        QVERIFY(!m_model.makeCurrent(3));
        m_model.detach();
        QCOMPARE(m_model.rowOfCurrent(), -1);
    }

    // The view is shown so it asks for data as it would on screen, then jumps to the last row: ID
    // 100000, Path /pictures/100000.jpg.
    void aHundredThousandRowsAreReadInPages() {
        constexpr int kRows = 100000;
        const QString path = m_dir->filePath(QStringLiteral("History.cds"));
        fillCatalogue(path, kRows);
        m_table.setFileName(path);
        m_table.open(catalogueFields());

        QTableView view;
        view.setModel(&m_model);
        view.resize(640, 480);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(m_model.rowCount(), kRows);
        view.scrollToBottom();
        QCOMPARE(m_model.data(m_model.index(kRows - 1, 0)).toInt(), kRows);
        QCOMPARE(m_model.data(m_model.index(kRows - 1, 3)).toString(),
                 QStringLiteral("/pictures/100000.jpg"));

        // In the Name order, grid row r holds the name pic<r>: a jump into the middle, then
        // every row in turn, page after page.
        m_table.setIndexFieldNames(QStringLiteral("Name"));
        // The jump to row 50000 comes before any row near it is read; the loop then stops at the
        // first wrong row rather than comparing all 100000.
        QCOMPARE(m_model.data(m_model.index(50000, 1)).toString(), QStringLiteral("pic050000.jpg"));
        for (int row = 0; row < kRows; ++row) {
            const QString expected = QStringLiteral("pic%1.jpg").arg(row, 6, 10, QLatin1Char('0'));
            if (m_model.data(m_model.index(row, 1)).toString() != expected)
                QFAIL(qPrintable(QStringLiteral("row %1 is not %2").arg(row).arg(expected)));
        }
        // Mapping works both ways at this size: pic077777.jpg is grid row 77777, and the last row,
        // 99999, holds pic099999.jpg.
        QVERIFY(m_table.locate(QStringLiteral("Name"), QStringLiteral("pic077777.jpg")));
        QCOMPARE(m_model.rowOfCurrent(), 77777);
        QVERIFY(m_model.makeCurrent(kRows - 1));
        QCOMPARE(m_table.text(QStringLiteral("Name")), QStringLiteral("pic099999.jpg"));
    }
};

QTEST_MAIN(TstTableModel)
#include "tst_table_model.moc"
