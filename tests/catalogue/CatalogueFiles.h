#pragma once

// Shared by the catalogue tests, with or without the main window: catalogue files written and
// read back through a table of their own, and what a grid shows.
#include "catalogue/CatalogueRecord.h"
#include "platform/table/Table.h"

#include <QTableView>
#include <QTest>

namespace quillane::test {

struct CatalogueRow {
    int id = 0;
    QString name;
    QString description;
    QString path;
    QString type;
    QString dateAdded;
};

// The rows the file holds now, in the order of adding, read through a second table.
inline QList<CatalogueRow> rowsInFile(const QString& file) {
    Table table;
    table.setFileName(file);
    table.open(catalogueFields());
    QList<CatalogueRow> rows;
    for (table.first(); !table.eof(); table.next())
        rows.append({table.value(0).toInt(), table.text(1), table.text(2), table.text(3),
                     table.text(4), table.text(5)});
    return rows;
}

inline QStringList pathsInFile(const QString& file) {
    QStringList paths;
    for (const CatalogueRow& row : rowsInFile(file))
        paths << row.path;
    return paths;
}

// A catalogue file holding rows for `paths`, in this order of adding.
inline void writeCatalogue(const QString& file, const QStringList& paths) {
    Table table;
    table.setFileName(file);
    table.create(catalogueFields());
    for (const QString& path : paths)
        appendCatalogueRow(
            table, catalogueRecordFor(path, u'/', QDateTime::currentDateTime(), QLocale::system()));
}

// One column of a grid, in the grid's order.
inline QStringList shown(const QTableView* grid, int field = cataloguefield::Path) {
    QStringList values;
    const QAbstractItemModel* model = grid->model();
    for (int row = 0; row < model->rowCount(); ++row)
        values << model->data(model->index(row, field)).toString();
    return values;
}

// Clicks the middle of a grid row, as the user does; the grid's tab must be the active one.
inline void clickRow(QTableView* grid, int row) {
    const QRect cell = grid->visualRect(grid->model()->index(row, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace quillane::test
