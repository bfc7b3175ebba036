#pragma once

#include "app/OptionsStore.h"
#include "catalogue/CatalogueRecord.h"
#include "platform/table/FieldDef.h"
#include "platform/table/Table.h"

#include <QString>

namespace quillane::tablefixtures {

// The shapes of the program's tables, as the program itself defines them: a catalogue
// (favourites, history) and the options row.
using quillane::catalogueFields;
using quillane::optionFields;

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
