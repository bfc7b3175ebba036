#pragma once

#include "options/StoredOptions.h"
#include "platform/table/FieldDef.h"

#include <QDateTime>

class QWidget;

namespace quillane {

class Table;
class Ui;

// The columns of the one-row options table. StartPicture is stored whole: a cut path would
// name another file.
FieldDefs optionFields();

// The options row is the table's first row by ID; these work on an open table and leave it
// open, in the order by ID.

// Reads the first row over the options: Style, StartPicture, UseHGrid, UseVGrid, LocalUser
// and the save qualities only when not Null (a quality outside 1..99 is ignored too); Left, Top,
// Height and Width too, where a Null (never written by the program) keeps the value rather than
// giving a window of no size. False, and the options untouched, when the table holds no row.
bool readOptionsRow(Table& table, StoredOptions& options);

// Writes every column of the first row from the options, appending the row when there is none;
// LastUpdated := `now`.
void writeOptionsRow(Table& table, const StoredOptions& options, const QDateTime& now);

// Writes only Left, Top, Height and Width into the first row. An empty table stays empty
// (returns false).
bool writePlacementRow(Table& table, const StoredOptions& options);

// The options file "Options.cds": each operation opens it, does its work and lets it go, also
// when it fails. A file that cannot be read is moved aside and reported once (through `ui`).
class OptionsStore {
public:
    OptionsStore(Table& table, Ui& ui, QWidget* messageParent)
        : m_table(table), m_ui(ui), m_messageParent(messageParent) {}

    // Reads the stored options over `options`; false, with the defaults left standing, when
    // there is no row or the file cannot be read (reported, never thrown). A missing file is
    // not made here: making it waits on the disk, and start-up has the first picture to show.
    bool read(const QString& path, StoredOptions& options);
    // Makes a new, empty options file when there is none (failures reported, never thrown).
    void makeIfMissing(const QString& path);
    // Writes every option, making the file when there is none.
    void write(const QString& path, const StoredOptions& options, const QDateTime& now);
    // Writes only the placement into the existing file.
    void writePlacement(const QString& path, const StoredOptions& options);

private:
    bool openAndRead(const QString& path, StoredOptions& options);

    Table& m_table;
    Ui& m_ui;
    QWidget* m_messageParent;
};

} // namespace quillane
