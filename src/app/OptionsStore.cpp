/*
 * Maps the main window's settings and outer placement to and from the options table's first row by
 * ID. Each entry point sets the ID index before first(), so first() means the lowest ID. Reads
 * copy a field only when it is not Null, which lets defaults already in the state stand. Writes
 * edit the existing row, or append one, and end with post.
 */
#include "app/OptionsStore.h"

#include "editing/MainState.h"
#include "platform/table/Table.h"

namespace quillane {

namespace {

// The column names are shared by optionFields and by every read and write, so the schema and the
// accessors name the same columns.
const QString kStyle = QStringLiteral("Style");
const QString kStartPicture = QStringLiteral("StartPicture");
const QString kUseHGrid = QStringLiteral("UseHGrid");
const QString kUseVGrid = QStringLiteral("UseVGrid");
const QString kLastUpdated = QStringLiteral("LastUpdated");
const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kHeight = QStringLiteral("Height");
const QString kWidth = QStringLiteral("Width");
const QString kLocalUser = QStringLiteral("LocalUser");

// Puts the first row by ID into editing, appending one when the table is empty.
void editFirstRow(Table& table) {
    // The index must be by ID before first(); otherwise first() would follow whatever order was
    // set last.
    table.setIndexFieldNames(QStringLiteral("ID"));
    if (table.isEmpty()) {
        // A row from append is already new, so only an existing row needs edit before the caller's
        // setValue calls and post.
        table.append();
        return;
    }
    table.first();
    table.edit();
}

// A Null field leaves `into` as it was, so a column never written keeps the state's default.
void readText(const Table& table, const QString& field, QString& into) {
    if (!table.isNull(field))
        into = table.text(field);
}

void readBool(const Table& table, const QString& field, bool& into) {
    if (!table.isNull(field))
        into = table.value(field).toBool();
}

void readInt(const Table& table, const QString& field, int& into) {
    if (!table.isNull(field))
        into = table.value(field).toInt();
}

void writePlacement(Table& table, const MainState& state) {
    // Only these four columns are set; the caller chooses between editing and appending and posts.
    table.setValue(kLeft, state.WINLEFT);
    table.setValue(kTop, state.WINTOP);
    table.setValue(kHeight, state.WINHEIGHT);
    table.setValue(kWidth, state.WINWIDTH);
}

} // namespace

FieldDefs optionFields() {
    // ID is AutoInc, so the row that editFirstRow appends gets its key from the table. Style and
    // LocalUser are limited to 25 characters and StartPicture to 150.
    return {{QStringLiteral("ID"), FieldType::AutoInc, 0, false},
            {kStyle, FieldType::Text, 25, false},
            {kStartPicture, FieldType::Text, 150, true},
            {kUseHGrid, FieldType::Boolean, 0, false},
            {kUseVGrid, FieldType::Boolean, 0, false},
            {kLastUpdated, FieldType::DateTime, 0, false},
            {kLeft, FieldType::Integer, 0, false},
            {kTop, FieldType::Integer, 0, false},
            {kHeight, FieldType::Integer, 0, false},
            {kWidth, FieldType::Integer, 0, false},
            {kLocalUser, FieldType::Text, 25, false}};
}

bool readOptionsRow(Table& table, MainState& state) {
    table.setIndexFieldNames(QStringLiteral("ID"));
    if (table.isEmpty())
        return false;
    table.first();
    readText(table, kStyle, state.STYLE_NAME);
    readText(table, kStartPicture, state.STARTUP_PICTURE);
    readBool(table, kUseHGrid, state.HGRIDLINES_FLG);
    readBool(table, kUseVGrid, state.VGRIDLINES_FLG);
    readInt(table, kLeft, state.WINLEFT);
    readInt(table, kTop, state.WINTOP);
    readInt(table, kHeight, state.WINHEIGHT);
    readInt(table, kWidth, state.WINWIDTH);
    readText(table, kLocalUser, state.LOCAL_USER);
    return true;
}

void writeOptionsRow(Table& table, const MainState& state, const QDateTime& now) {
    editFirstRow(table);
    table.setValue(kStyle, state.STYLE_NAME);
    table.setValue(kStartPicture, state.STARTUP_PICTURE);
    table.setValue(kUseHGrid, state.HGRIDLINES_FLG);
    table.setValue(kUseVGrid, state.VGRIDLINES_FLG);
    // Set on every full write, even when no other value changed.
    table.setValue(kLastUpdated, now);
    writePlacement(table, state);
    table.setValue(kLocalUser, state.LOCAL_USER);
    // Nothing set above is kept until post commits the row.
    table.post();
}

// Unlike writeOptionsRow, this never appends a row. Every column other than the four placement
// ones keeps its stored value.
bool writePlacementRow(Table& table, const MainState& state) {
    table.setIndexFieldNames(QStringLiteral("ID"));
    if (table.isEmpty())
        return false;
    table.first();
    table.edit();
    writePlacement(table, state);
    table.post();
    return true;
}

} // namespace quillane
