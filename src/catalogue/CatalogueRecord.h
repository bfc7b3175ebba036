#pragma once

#include "platform/table/FieldDef.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace quillane {

class Table;

// The fields of a favourites or history row, in grid order. Path is stored whole: a cut path
// would name another file.
FieldDefs catalogueFields();

// Field positions, as the grids and the menu commands address them.
namespace cataloguefield {
constexpr int ID = 0;
constexpr int Name = 1;
constexpr int Description = 2;
constexpr int Path = 3;
constexpr int Type = 4;
constexpr int DateAdded = 5;
} // namespace cataloguefield

// The values the program gives a new row (ID comes from the table).
struct CatalogueRecord {
    QString Name;        // the file name: what follows the last folder separator
    QString Description; // Name + " Description"
    QString Path;        // the whole path
    QString Type;        // what follows the last "."; the whole path when there is none
    QString DateAdded;   // local date and time as text
};

// The values of a new row for the picture at `path`. `folderDelimiter` is the separator the
// window splits file names at; "/" is tried as well when it does not occur.
CatalogueRecord catalogueRecordFor(const QString& path, QChar folderDelimiter, const QDateTime& now,
                                   const QLocale& locale);

// The locale's short date, one blank and its long time; the time is left out at exactly
// midnight. The time zone that Qt's long time format carries is dropped: the column is
// 25 characters wide and the date is local anyway.
QString dateAddedText(const QDateTime& when, const QLocale& locale);

// Appends the record to the table and posts it, which commits it to the file.
void appendCatalogueRow(Table& table, const CatalogueRecord& record);

} // namespace quillane
