#pragma once

#include "catalogue/CatalogueRecord.h"
#include "platform/table/Table.h"

#include <QDateTime>
#include <QLocale>

namespace quillane::bench {

// A catalogue file (favourites or history) with `rows` rows of pictures in `folder`, in an
// order other than their names', written through the table facility in one batch.
inline void writeCatalogue(const QString& path, int rows, const QString& folder) {
    Table table;
    table.setFileName(path);
    table.create(catalogueFields());
    TableBatch batch(table);
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < rows; ++i)
        appendCatalogueRow(
            table, catalogueRecordFor(
                       QStringLiteral("%1/picture%2.jpg").arg(folder).arg((i * 7919) % rows), u'/',
                       now, QLocale::system()));
    batch.commit();
}

} // namespace quillane::bench
