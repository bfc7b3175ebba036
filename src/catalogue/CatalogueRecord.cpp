/*
 * Builds the values of a new favourites or history row from a picture path and a time, and appends
 * them to a table. catalogueRecordFor cuts the name and type out of the path with InStrRev and
 * after(), and dateAddedText formats the time with the locale's long time format stripped of its
 * zone. appendCatalogueRow then writes each field at its cataloguefield position and posts the
 * row.
 */
#include "catalogue/CatalogueRecord.h"

#include "platform/core/InStrRev.h"
#include "platform/table/Table.h"

namespace quillane {

namespace {

// The part of `text` after the 1-based position `position`; the whole text for -1.
QString after(const QString& text, int position) {
    // With QString::mid, "a/b.jpg" at position 2 gives "b.jpg"; a negative position keeps the
    // whole text.
    return position < 0 ? text : text.mid(position);
}

// A time format without its time-zone fields ("t"), quoted literals kept as they are.
QString withoutTimeZone(const QString& format) {
    QString result;
    bool quoted = false;
    for (QChar c : format) {
        // The apostrophes themselves are kept, so a quoted literal such as 'at' keeps its t.
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        result += c;
    }
    // "h:mm:ss t" loses its t here and becomes "h:mm:ss", with the trailing blank trimmed.
    return result.trimmed();
}

} // namespace

FieldDefs catalogueFields() {
    return {{QStringLiteral("ID"), FieldType::AutoInc, 0, false},
            {QStringLiteral("Name"), FieldType::Text, 50, false},
            {QStringLiteral("Description"), FieldType::Text, 100, false},
            {QStringLiteral("Path"), FieldType::Text, 150, true},
            {QStringLiteral("Type"), FieldType::Text, 10, false},
            {QStringLiteral("DateAdded"), FieldType::Text, 25, false}};
}

CatalogueRecord catalogueRecordFor(const QString& path, QChar folderDelimiter, const QDateTime& now,
                                   const QLocale& locale) {
    int separator = InStrRev(path, folderDelimiter);
    // A position below 1 means the delimiter was not found, so "/" is tried.
    if (separator < 1)
        separator = InStrRev(path, u'/');
    CatalogueRecord record;
    record.Name = after(path, separator);
    record.Description = record.Name + QStringLiteral(" Description");
    record.Path = path;
    record.Type = after(path, InStrRev(path, u'.'));
    record.DateAdded = dateAddedText(now, locale);
    return record;
}

QString dateAddedText(const QDateTime& when, const QLocale& locale) {
    const QString date = locale.toString(when.date(), QLocale::ShortFormat);
    if (when.time() == QTime(0, 0))
        return date;
    return date + u' ' +
           locale.toString(when.time(), withoutTimeZone(locale.timeFormat(QLocale::LongFormat)));
}

void appendCatalogueRow(Table& table, const CatalogueRecord& record) {
    using namespace cataloguefield;
    // ID is not set here: the table fills the auto-increment field.
    table.append();
    table.setValue(Name, record.Name);
    table.setValue(Description, record.Description);
    table.setValue(Path, record.Path);
    table.setValue(Type, record.Type);
    table.setValue(DateAdded, record.DateAdded);
    table.post();
}

} // namespace quillane
