/*
 * Creates, checks and extends the layout of a table inside its SQLite file. write lays out an
 * empty database: the application id and format version, the field definitions in quillane_fields,
 * one column per field in records, and a row counter kept by triggers. read checks all of that on
 * opening and throws Damaged for any mismatch. sameColumns and isOlderLayout then compare what was
 * read with the fields the program expects, and addMissingFields appends the fields an older file
 * lacks. checkDefinitions guards both writing and reading.
 */
#include "platform/table/TableSchema.h"

#include "platform/table/TableConnection.h"
#include "platform/table/TableError.h"

#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>

namespace quillane::tableschema {

namespace {

// "Quil" in ASCII: the mark that a database file is one of our tables.
constexpr qint32 kApplicationId = 0x5175696C;
// Stored as the file's user_version by write.
constexpr int kFormatVersion = 2;

// Only the file name, not the whole path, prefixes the reason, as in "a.db: not a table file".
[[noreturn]] void damaged(const TableConnection& connection, const QString& why) {
    throw TableError(QStringLiteral("%1: %2").arg(QFileInfo(connection.path()).fileName(), why),
                     TableError::Kind::Damaged);
}

// INTEGER PRIMARY KEY makes the auto-increment column SQLite's rowid, so its value is the row id;
// AUTOINCREMENT keeps ids of deleted rows from being given out again. Dates are kept as text. A
// type outside the switch gives an empty string.
QString columnSql(const FieldDef& field) {
    switch (field.type) {
    case FieldType::AutoInc:
        return quoted(field.name) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    case FieldType::Boolean:
    case FieldType::Integer:
        return quoted(field.name) + QStringLiteral(" INTEGER");
    case FieldType::Text:
    case FieldType::DateTime:
        return quoted(field.name) + QStringLiteral(" TEXT");
    }
    return {};
}

// The first fields of `fields` are `prefix`, in names, order and types (widths come from the
// file).
bool startsWith(const FieldDefs& fields, const FieldDefs& prefix) {
    // Names are compared with case here, although checkDefinitions compares them without; widths
    // and the stored-whole flag are not compared.
    if (prefix.size() > fields.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (fields.at(i).name != prefix.at(i).name || fields.at(i).type != prefix.at(i).type)
            return false;
    }
    return true;
}

} // namespace

// Inner double quotes are doubled, so a"b becomes "a""b" and any name stays one identifier.
QString quoted(const QString& identifier) {
    QString escaped = identifier;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

void checkDefinitions(const FieldDefs& fields) {
    if (fields.isEmpty())
        throw FacilityError(QStringLiteral("A table needs at least one field."));
    QSet<QString> names;
    int autoIncrements = 0;
    for (const FieldDef& field : fields) {
        // Names are compared in lower case, as SQLite compares column names, so "Name" and "NAME"
        // are duplicates. rowid, oid and _rowid_ are refused because a column of that name would
        // hide the row id that orders and conditions refer to as rowid.
        const QString key = field.name.toLower();
        if (field.name.isEmpty() || key == u"rowid" || key == u"oid" || key == u"_rowid_")
            throw FacilityError(QStringLiteral("'%1' is not a valid field name.").arg(field.name));
        if (names.contains(key))
            throw FacilityError(QStringLiteral("Duplicate field name '%1'.").arg(field.name));
        names.insert(key);
        if (field.type == FieldType::AutoInc)
            ++autoIncrements;
        // A text field needs a positive size unless it is stored whole.
        if (field.type == FieldType::Text && field.size <= 0 && !field.storedWhole)
            throw FacilityError(QStringLiteral("Text field '%1' needs a size.").arg(field.name));
    }
    // No auto-increment field at all is allowed; rows are then still told apart by rowid.
    if (autoIncrements > 1)
        throw FacilityError(QStringLiteral("A table can have only one auto-increment field."));
}

void write(TableConnection& connection, const FieldDefs& fields) {
    // Checked before anything is written, so bad definitions leave the database untouched.
    checkDefinitions(fields);
    connection.run(QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId));
    connection.run(QStringLiteral("PRAGMA user_version=%1").arg(kFormatVersion));
    // position keeps the field order, which read restores with ORDER BY position.
    connection.run(QStringLiteral("CREATE TABLE quillane_fields(position INTEGER PRIMARY KEY, "
                                  "name TEXT NOT NULL, type TEXT NOT NULL, "
                                  "size INTEGER NOT NULL, whole INTEGER NOT NULL)"));
    QStringList columns;
    for (int position = 0; position < fields.size(); ++position) {
        const FieldDef& field = fields.at(position);
        connection.run(QStringLiteral("INSERT INTO quillane_fields VALUES(?, ?, ?, ?, ?)"),
                       {position, field.name, fieldTypeName(field.type), field.size,
                        field.storedWhole ? 1 : 0});
        columns << columnSql(field);
    }
    connection.run(QStringLiteral("CREATE TABLE %1(%2)")
                       .arg(QLatin1String(kRecords), columns.join(QStringLiteral(", "))));
    // The number of rows, kept by the file itself whoever writes it: counting a long history
    // row by row at every opening would cost as much as reading it.
    connection.run(QStringLiteral("CREATE TABLE quillane_count(n INTEGER NOT NULL)"));
    // The counter starts at 0 in the empty table; the triggers below move it with every insert and
    // delete, so rowCount needs one query.
    connection.run(QStringLiteral("INSERT INTO quillane_count VALUES(0)"));
    connection.run(QStringLiteral("CREATE TRIGGER quillane_counted_insert AFTER INSERT ON records "
                                  "BEGIN UPDATE quillane_count SET n = n + 1; END"));
    connection.run(QStringLiteral("CREATE TRIGGER quillane_counted_delete AFTER DELETE ON records "
                                  "BEGIN UPDATE quillane_count SET n = n - 1; END"));
}

int rowCount(TableConnection& connection) {
    // Reads the triggers' counter instead of counting the records.
    return connection.scalar(QStringLiteral("SELECT n FROM quillane_count")).toInt();
}

FieldDefs read(TableConnection& connection) {
    // The first read of a file that is no database at all fails here, as Damaged.
    if (connection.scalar(QStringLiteral("PRAGMA application_id")).toInt() != kApplicationId)
        damaged(connection, QStringLiteral("not a table file"));
    const QVariant tables =
        connection.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' "
                                         "AND name IN ('quillane_fields', 'records', "
                                         "'quillane_count')"));
    // All three tables must exist; a missing one makes the count less than 3.
    if (tables.toInt() != 3)
        damaged(connection, QStringLiteral("the table is missing from the file"));

    FieldDefs fields;
    QSqlQuery definitions = connection.run(
        QStringLiteral("SELECT name, type, size, whole FROM quillane_fields ORDER BY position"));
    while (definitions.next()) {
        FieldDef field;
        field.name = definitions.value(0).toString();
        // An unknown type name stops reading at once.
        if (!fieldTypeFromName(definitions.value(1).toString(), &field.type))
            damaged(connection, QStringLiteral("unknown field type"));
        field.size = definitions.value(2).toInt();
        field.storedWhole = definitions.value(3).toInt() != 0;
        fields << field;
    }
    // A file that carries the mark but holds definitions no table could have is reported as
    // Damaged, with checkDefinitions' message as the reason.
    try {
        checkDefinitions(fields);
    } catch (const FacilityError& error) {
        damaged(connection, error.message());
    }

    QStringList columns;
    // Column 1 of table_info is the column name; the list must equal the field names in the same
    // order and spelling.
    QSqlQuery info = connection.run(QStringLiteral("PRAGMA table_info(records)"));
    while (info.next())
        columns << info.value(1).toString();
    QStringList names;
    for (const FieldDef& field : fields)
        names << field.name;
    if (columns != names)
        damaged(connection, QStringLiteral("the columns do not match the field definitions"));
    return fields;
}

bool sameColumns(const FieldDefs& fields, const FieldDefs& expected) {
    // Equal size plus a matching prefix means the same fields throughout.
    return fields.size() == expected.size() && startsWith(expected, fields);
}

bool isOlderLayout(const FieldDefs& fields, const FieldDefs& expected) {
    // Strictly fewer fields, matching the start of expected: a file from before fields were
    // appended.
    return fields.size() < expected.size() && startsWith(expected, fields);
}

void addMissingFields(TableConnection& connection, const FieldDefs& fields,
                      const FieldDefs& expected) {
    // New positions continue after the file's last one, so the definitions and the columns stay in
    // the same order; each definition row is written before its column is added.
    for (qsizetype position = fields.size(); position < expected.size(); ++position) {
        const FieldDef& field = expected.at(position);
        connection.run(QStringLiteral("INSERT INTO quillane_fields VALUES(?, ?, ?, ?, ?)"),
                       {int(position), field.name, fieldTypeName(field.type), field.size,
                        field.storedWhole ? 1 : 0});
        connection.run(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                           .arg(QLatin1String(kRecords), columnSql(field)));
    }
}

} // namespace quillane::tableschema
