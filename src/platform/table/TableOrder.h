#pragma once

#include "platform/table/FieldDef.h"

#include <QStringList>
#include <QVariantList>

namespace quillane {

// One row as the table facility hands it out: the SQLite row id (the `ID` value of tables
// with an auto-increment field) and the field values in field order, Null as an invalid
// QVariant.
struct TableRow {
    qint64 rowId = 0;
    QVariantList values;
};

// The SQL of an order by field names ("ID", "Path", "Name;ID"): ascending, Null first (as
// empty text or the smallest number), text compared by code point, ties broken by the order
// of adding. Gives the ORDER BY clause and the conditions "after / before this row" used to
// step through the table without offsets.
class TableOrder {
public:
    // Throws FacilityError when a name is no field of `fields`.
    TableOrder(const FieldDefs& fields, const QString& fieldNames);

    QString orderBy() const;
    QString orderByDescending() const;
    // Conditions for the rows after and before `row`; their values are appended to `values`.
    QString after(const TableRow& row, QVariantList* values) const;
    QString before(const TableRow& row, QVariantList* values) const;
    // The index that serves this order (name and CREATE statement), or empty texts for the
    // order of adding, which needs none.
    QString indexName() const;
    QString indexSql() const;
    // The key of `row` changes when `changed` replaces its values.
    bool keyDiffers(const TableRow& row, const QVariantList& changed) const;

private:
    struct Key {
        int position;
        QString expression;
        QVariant nullValue;
    };
    QString compare(const TableRow& row, QVariantList* values, bool forward) const;
    QVariant keyValue(const Key& key, const QVariantList& rowValues) const;

    FieldDefs m_fields;
    QList<Key> m_keys;
    QStringList m_names;
};

} // namespace quillane
