#pragma once

#include "platform/table/FieldDef.h"
#include "platform/table/Table.h"

#include <QString>

namespace quillane::tablefixtures {

// Tables shaped like the program's own, written out here so that the table tests need
// nothing above the table library: a catalogue (favourites, history) and the options row.
inline FieldDefs catalogueFields() {
    return {{QStringLiteral("ID"), FieldType::AutoInc, 0, false},
            {QStringLiteral("Name"), FieldType::Text, 50, false},
            {QStringLiteral("Description"), FieldType::Text, 100, false},
            {QStringLiteral("Path"), FieldType::Text, 150, true},
            {QStringLiteral("Type"), FieldType::Text, 10, false},
            {QStringLiteral("DateAdded"), FieldType::Text, 25, false}};
}

inline FieldDefs optionFields() {
    return {{QStringLiteral("ID"), FieldType::AutoInc, 0, false},
            {QStringLiteral("Style"), FieldType::Text, 25, false},
            {QStringLiteral("StartPicture"), FieldType::Text, 150, true},
            {QStringLiteral("UseHGrid"), FieldType::Boolean, 0, false},
            {QStringLiteral("UseVGrid"), FieldType::Boolean, 0, false},
            {QStringLiteral("LastUpdated"), FieldType::DateTime, 0, false},
            {QStringLiteral("Left"), FieldType::Integer, 0, false},
            {QStringLiteral("Top"), FieldType::Integer, 0, false},
            {QStringLiteral("Height"), FieldType::Integer, 0, false},
            {QStringLiteral("Width"), FieldType::Integer, 0, false},
            {QStringLiteral("LocalUser"), FieldType::Text, 25, false}};
}

// Appends and posts one catalogue row; returns its ID.
inline int appendPicture(Table& table, const QString& name, const QString& path) {
    table.append();
    table.setValue(QStringLiteral("Name"), name);
    table.setValue(QStringLiteral("Description"), name + QStringLiteral(" Description"));
    table.setValue(QStringLiteral("Path"), path);
    table.setValue(QStringLiteral("Type"), path.section(u'.', -1));
    table.post();
    return table.value(QStringLiteral("ID")).toInt();
}

} // namespace quillane::tablefixtures
