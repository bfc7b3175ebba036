#pragma once

#include <QString>

namespace quillane {

class Table;

// Empties the table: from its first row, deletes the current row until the table is at its
// end. One transaction for all of them, so a long list empties at once.
void deleteAllRows(Table& table);

// Closes the table, sets its order ("Name", "ID", ...) and opens it again from its file,
// positioned on the first row. Throws when the file cannot be opened; the table stays closed.
void reopenOrdered(Table& table, const QString& fieldNames);

} // namespace quillane
