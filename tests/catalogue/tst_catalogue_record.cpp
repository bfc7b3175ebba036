// The values of a new catalogue row: file name, description, type and date text from a path,
// and the cutting of each text to its column's width (the path is stored whole).
#include "catalogue/CatalogueRecord.h"
#include "platform/table/Table.h"

#include <QTemporaryDir>
#include <QTest>

using namespace quillane;

// Each slot with a _data partner runs once per row added there, and the row's values are read back
// with QFETCH by column name.
class CatalogueRecordTest : public QObject {
    Q_OBJECT
private slots:
    void valuesFromPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QChar>("delimiter");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("folder and extension")
            << "/home/ann/Pictures/beach.jpeg" << QChar('/') << "beach.jpeg"
            << "jpeg";
        QTest::newRow("backslash delimiter")
            << "C:\\Pictures\\beach.jpeg" << QChar('\\') << "beach.jpeg"
            << "jpeg";
        // The path holds no backslash, so the name is cut at the last '/' instead, giving
        // beach.jpeg all the same.
        QTest::newRow("slashes when the delimiter is missing")
            << "C:/Pictures/beach.jpeg" << QChar('\\') << "beach.jpeg"
            << "jpeg";
        // With no dot anywhere in the path, Type is the whole path rather than empty.
        QTest::newRow("no extension: the whole path") << "/scans/page1" << QChar('/') << "page1"
                                                      << "/scans/page1";
        // Type is taken after the last dot of the whole path, not of the name, so "/old.x/page1"
        // gives "x/page1".
        QTest::newRow("dot in a folder name") << "/old.x/page1" << QChar('/') << "page1"
                                              << "x/page1";
        QTest::newRow("no folder") << "beach.jpg" << QChar('/') << "beach.jpg"
                                   << "jpg";
        QTest::newRow("empty") << "" << QChar('/') << ""
                               << "";
        // A dot at the very end leaves an empty Type, while the name keeps its dot.
        QTest::newRow("trailing dot") << "/p/name." << QChar('/') << "name."
                                      << "";
        QTest::newRow("dot file") << "/p/.hidden" << QChar('/') << ".hidden"
                                  << "hidden";
        // A path ending in the delimiter has an empty name, and with no dot Type is again the
        // whole path.
        QTest::newRow("trailing separator") << "/p/folder/" << QChar('/') << ""
                                            << "/p/folder/";
    }
    void valuesFromPath() {
        QFETCH(QString, path);
        QFETCH(QChar, delimiter);
        QFETCH(QString, name);
        QFETCH(QString, type);
        const QLocale locale(QLocale::English, QLocale::UnitedStates);
        const QDateTime when(QDate(2024, 2, 1), QTime(13, 5, 9));
        const CatalogueRecord record = catalogueRecordFor(path, delimiter, when, locale);
        QCOMPARE(record.Name, name);
        // The description is always the name followed by " Description", so an empty name gives "
        // Description".
        QCOMPARE(record.Description, name + " Description");
        QCOMPARE(record.Path, path);
        QCOMPARE(record.Type, type);
        // The expected text comes from dateAddedText itself, so this checks only that the record
        // uses it; its format is checked in dateText.
        QCOMPARE(record.DateAdded, dateAddedText(when, locale));
    }

    void dateText_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("expected");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale de(QLocale::German, QLocale::Germany);
        const QDate day(2024, 2, 1);
        QTest::newRow("us afternoon")
            << us << QDateTime(day, QTime(13, 5, 9)) << "2/1/24 1:05:09 PM";
        QTest::newRow("german afternoon")
            << de << QDateTime(day, QTime(13, 5, 9)) << "01.02.24 13:05:09";
        // Only a time of exactly 00:00:00.000 drops the time part; one millisecond later the time
        // is written, as 00:00:00.
        QTest::newRow("exactly midnight: date only")
            << de << QDateTime(day, QTime(0, 0)) << "01.02.24";
        QTest::newRow("just after midnight")
            << de << QDateTime(day, QTime(0, 0, 0, 1)) << "01.02.24 00:00:00";
    }
    void dateText() {
        QFETCH(QLocale, locale);
        QFETCH(QDateTime, when);
        QFETCH(QString, expected);
        QCOMPARE(dateAddedText(when, locale), expected);
    }

    // Name, Description and Type are cut to their columns' widths when stored; the
    // description is made from the whole name first. The path is kept whole.
    void storedValuesAreCutExceptThePath() {
        QTemporaryDir dir;
        Table table;
        table.setFileName(dir.filePath("Favorites.cds"));
        table.create(catalogueFields());
        const QString folder = "/" + QString(200, u'd');
        // The name is 88 characters: 70 plus the 18 of ".verylongextension". Its description is 88
        // + 12 = 100, so it exactly fills the 100-wide column.
        const QString name = QString(70, u'n') + ".verylongextension";
        const CatalogueRecord record = catalogueRecordFor(
            folder + "/" + name, u'/', QDateTime::currentDateTime(), QLocale::system());
        appendCatalogueRow(table, record);
        // Closing and opening again makes the checks read what was written to the file, not what
        // is held in memory.
        table.close();
        table.open(catalogueFields());
        QCOMPARE(table.value(cataloguefield::ID).toInt(), 1);
        QCOMPARE(table.text(cataloguefield::Name), name.left(50));
        QCOMPARE(table.text(cataloguefield::Description), (name + " Description").left(100));
        QCOMPARE(table.text(cataloguefield::Path), folder + "/" + name);
        // The 17-letter extension is cut to the Type column's 10 characters.
        QCOMPARE(table.text(cataloguefield::Type), QString("verylongex"));
        QCOMPARE(table.text(cataloguefield::DateAdded), record.DateAdded.left(25));
    }
};

QTEST_GUILESS_MAIN(CatalogueRecordTest)
#include "tst_catalogue_record.moc"
