/*
 * Turns a list of field names into SQL for ordering and paging through table `records`. The
 * constructor resolves each name to a key whose expression replaces Null with a fixed value. Every
 * other method builds on those keys. orderBy and orderByDescending list them with rowid last, and
 * after and before build the keyset conditions from one row's values. indexSql creates the index
 * on the same expressions, and keyDiffers tells whether replacing a row's values changes its key.
 */
#include "platform/table/TableOrder.h"

#include "platform/core/FacilityError.h"
#include "platform/table/TableSchema.h"

#include <limits>

namespace quillane {

TableOrder::TableOrder(const FieldDefs& fields, const QString& fieldNames) : m_fields(fields) {
    // Empty parts are dropped, so "Name;;ID" gives the same keys as "Name;ID", and "Name;" the
    // same as "Name".
    const QStringList names = fieldNames.split(u';', Qt::SkipEmptyParts);
    for (const QString& raw : names) {
        const QString name = raw.trimmed();
        int position = -1;
        for (int i = 0; i < fields.size(); ++i) {
            // Matching ignores case, so "path" finds the field "Path"; m_names and the index name
            // keep the field's own spelling.
            if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
                position = i;
        }
        if (position < 0)
            throw FacilityError(QStringLiteral("Field '%1' not found.").arg(name));
        // The break below ends the loop at the auto-increment field, so names after it are neither
        // looked up nor checked.
        const FieldDef& field = fields.at(position);
        // The auto-increment field is the row id: the order of adding, never Null, and the
        // tie-breaker every order ends with anyway.
        if (field.type == FieldType::AutoInc)
            break;
        const bool numeric = field.type == FieldType::Integer || field.type == FieldType::Boolean;
        // The Null value bound in conditions must equal the one written into ifnull below, or a
        // Null key would compare one way in SQL and another in the bound values.
        const QVariant nullValue = numeric ? QVariant(std::numeric_limits<qlonglong>::min())
                                           : QVariant(QString::fromLatin1(""));
        const QString nullSql =
            numeric ? QString::number(std::numeric_limits<qlonglong>::min()) : QStringLiteral("''");
        m_keys << Key{position,
                      QStringLiteral("ifnull(%1,%2)").arg(tableschema::quoted(field.name), nullSql),
                      nullValue};
        m_names << field.name;
    }
}

// Rowid ends every order, so no two rows tie and after/before step through each row exactly once.
QString TableOrder::orderBy() const {
    QStringList terms;
    for (const Key& key : m_keys)
        terms << key.expression;
    terms << QStringLiteral("rowid");
    return terms.join(QStringLiteral(", "));
}

// Every term is reversed, rowid included, giving the exact mirror of orderBy for reading backward.
QString TableOrder::orderByDescending() const {
    QStringList terms;
    for (const Key& key : m_keys)
        terms << key.expression + QStringLiteral(" DESC");
    terms << QStringLiteral("rowid DESC");
    return terms.join(QStringLiteral(", "));
}

// Uses storedValue's result, or the key's Null value when that result is invalid, so values bound
// here compare like the ifnull expressions in SQL.
QVariant TableOrder::keyValue(const Key& key, const QVariantList& rowValues) const {
    const QVariant stored = storedValue(m_fields.at(key.position), rowValues.value(key.position));
    return stored.isValid() ? stored : key.nullValue;
}

// For keys k1..kn and row id r: k1 >= v1 AND (k1 > v1 OR (k2 > v2 OR (k2 = v2 AND (... r > id))))
// The leading range on k1 lets SQLite seek in the index instead of scanning it.
QString TableOrder::compare(const TableRow& row, QVariantList* values, bool forward) const {
    const QString strict = forward ? QStringLiteral(">") : QStringLiteral("<");
    QString tail = QStringLiteral("rowid %1 ?").arg(strict);
    QVariantList tailValues{row.rowId};
    // Built from the last key inward, each level prepending its value twice for its two
    // placeholders. With one key, forward gives "k1 >= ? AND (k1 > ? OR (k1 = ? AND rowid > ?))"
    // with values v1, v1, v1, rowId.
    for (qsizetype i = m_keys.size() - 1; i >= 0; --i) {
        const Key& key = m_keys.at(i);
        const QVariant value = keyValue(key, row.values);
        tail = QStringLiteral("(%1 %2 ? OR (%1 = ? AND %3))").arg(key.expression, strict, tail);
        tailValues.prepend(value);
        tailValues.prepend(value);
    }
    // With no key (the order of adding), the condition compares rowid alone with the row's id.
    if (m_keys.isEmpty()) {
        *values << tailValues;
        return tail;
    }
    const Key& first = m_keys.first();
    *values << keyValue(first, row.values) << tailValues;
    return QStringLiteral("%1 %2= ? AND %3").arg(first.expression, strict, tail);
}

QString TableOrder::after(const TableRow& row, QVariantList* values) const {
    return compare(row, values, true);
}

QString TableOrder::before(const TableRow& row, QVariantList* values) const {
    return compare(row, values, false);
}

QString TableOrder::indexName() const {
    // For "Path;Name" the name is order_Path_Name.
    return m_keys.isEmpty() ? QString() : QStringLiteral("order_") + m_names.join(u'_');
}

// The index is built on the same ifnull expressions that orderBy uses, which SQLite needs in order
// to use it for that order.
QString TableOrder::indexSql() const {
    if (m_keys.isEmpty())
        return {};
    QStringList terms;
    for (const Key& key : m_keys)
        terms << key.expression;
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
        .arg(tableschema::quoted(indexName()), QLatin1String(tableschema::kRecords),
             terms.join(QStringLiteral(", ")));
}

// Compared through keyValue, so a text field going from Null to empty text counts as unchanged.
bool TableOrder::keyDiffers(const TableRow& row, const QVariantList& changed) const {
    for (const Key& key : m_keys) {
        if (keyValue(key, row.values) != keyValue(key, changed))
            return true;
    }
    return false;
}

} // namespace quillane
