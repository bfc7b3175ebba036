#pragma once

#include "platform/table/FieldDef.h"

#include <QDateTime>

namespace quillane {

struct MainState;
class Table;

// The columns of the one-row options table. StartPicture is stored whole: a cut path would
// name another file.
FieldDefs optionFields();

// The options row is the table's first row by ID; these work on an open table and leave it
// open, in the order by ID.

// Reads the first row over the state: Style, StartPicture, UseHGrid, UseVGrid and LocalUser
// only when not Null; Left, Top, Height and Width too, where a Null (never written by the
// program) keeps the state's value rather than giving a window of no size. False, and the
// state untouched, when the table holds no row.
bool readOptionsRow(Table& table, MainState& state);

// Writes every column of the first row from the state, appending the row when there is none;
// LastUpdated := `now`.
void writeOptionsRow(Table& table, const MainState& state, const QDateTime& now);

// Writes only Left, Top, Height and Width into the first row. An empty table stays empty
// (returns false).
bool writePlacementRow(Table& table, const MainState& state);

} // namespace quillane
