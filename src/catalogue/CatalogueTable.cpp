/*
 * Two whole-table operations on a catalogue table: emptying it in one batch and reopening it in
 * another order.
 */
#include "catalogue/CatalogueTable.h"

#include "catalogue/CatalogueRecord.h"
#include "platform/table/Table.h"

namespace quillane {

void deleteAllRows(Table& table) {
    table.first();
    TableBatch batch(table);
    while (!table.eof())
        table.deleteRow();
    // The deletions are committed together here, once the table is at its end.
    batch.commit();
}

void reopenOrdered(Table& table, const QString& fieldNames) {
    table.close();
    table.setIndexFieldNames(fieldNames);
    table.open(catalogueFields());
}

} // namespace quillane
