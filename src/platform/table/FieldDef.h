#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace quillane {

enum class FieldType { AutoInc, Text, Boolean, Integer, DateTime };

// One column of a table. Text columns are cut to `size` characters when a value is written,
// unless they are stored whole (paths: a cut path names another file).
struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;
    bool storedWhole = false;

    bool operator==(const FieldDef&) const = default;
};
using FieldDefs = QList<FieldDef>;

// The spelling of a type inside a table file; fieldTypeFromName returns false for an unknown one.
QString fieldTypeName(FieldType type);
bool fieldTypeFromName(const QString& name, FieldType* type);

// Cuts to at most `width` characters (code points: a surrogate pair is never split).
QString cutToWidth(const QString& text, int width);

// A value as the program hands it in, turned into the field's own type (text cut to width, the
// strings "True"/"False" for a Boolean, ...). A null or invalid variant is Null. Throws
// FacilityError when the value does not fit the type.
QVariant normalizedValue(const FieldDef& field, const QVariant& value);

// Between the field's own type and what the database file holds.
QVariant storedValue(const FieldDef& field, const QVariant& value);
QVariant loadedValue(const FieldDef& field, const QVariant& stored);

} // namespace quillane
