#pragma once

#include "platform/table/FieldDef.h"

namespace quillane {

class TableConnection;

// How a table lives inside its SQLite file: the rows in table `records`, one column per field;
// the field definitions (name, type, width, stored whole) in table `quillane_fields`; and the
// file marked as ours by its application id, so that a database of another program is never
// taken for a table.
namespace tableschema {

inline constexpr const char* kRecords = "records";

// Throws FacilityError for definitions no table can have (no field, a duplicate name, ...).
void checkDefinitions(const FieldDefs& fields);

// Writes both tables and the marks into an empty database, inside the caller's transaction.
void write(TableConnection& connection, const FieldDefs& fields);

// Reads the definitions back and checks them against the columns of `records`. A file that is
// not ours or does not agree with itself throws TableError of kind Damaged.
FieldDefs read(TableConnection& connection);

// The number of rows, as the file keeps it.
int rowCount(TableConnection& connection);

// `fields` match `expected` in names, order and types (widths come from the file).
bool sameColumns(const FieldDefs& fields, const FieldDefs& expected);

// `fields` are the first fields of `expected`, which has more: a file written before fields
// were added at the end.
bool isOlderLayout(const FieldDefs& fields, const FieldDefs& expected);

// Adds the fields of `expected` after those of `fields` (an older layout) to the file, inside
// the caller's transaction; existing rows hold Null in them.
void addMissingFields(TableConnection& connection, const FieldDefs& fields,
                      const FieldDefs& expected);

// An SQL identifier in double quotes.
QString quoted(const QString& identifier);

} // namespace tableschema
} // namespace quillane
