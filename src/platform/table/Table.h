#pragma once

#include "platform/table/FieldDef.h"
#include "platform/table/TableOrder.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QSqlQuery;

namespace quillane {

class TableConnection;

// What openOrRecover found.
struct OpenOutcome {
    enum class Status {
        Opened,    // the file was a table with the expected columns
        Created,   // there was no file: a new empty table was made
        Recovered, // the file was no readable table: moved aside, a new empty table was made
    };
    Status status = Status::Opened;
    QString message; // for Recovered: what happened, to be shown to the user once
    QString movedTo; // for Recovered: where the unreadable file is now
};

// A typed table kept in its own SQLite file. It behaves like a dataset with a cursor: an
// order, a current row, Bof/Eof, and the states browse, edit and insert. Every post and
// delete is committed to the file at once, so nothing is held back for a later save.
//
// Failures throw FacilityError (as TableError); moving on an empty table is not a failure,
// deleting on one is.
class Table : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit Table(QObject* parent = nullptr);
    ~Table() override;

    // The file; takes effect at the next create or open.
    void setFileName(const QString& fileName);
    const QString& fileName() const { return m_fileName; }

    // Makes a new empty table file with these fields and opens it. The file appears whole or
    // not at all; an existing file is never replaced (that is a failure).
    void create(const FieldDefs& fields);
    // Opens the table in the file, positioned on its first row. With `expected` fields, a
    // file whose columns differ in names, order or types counts as damaged.
    void open(const FieldDefs& expected = {});
    // Opens the file as a table with `fields`; creates it when missing; when the file is not
    // such a table, moves it aside (name + ".damaged", numbered when taken) and creates a new
    // one. Failures that say nothing about the file (locked, no permission) are thrown.
    OpenOutcome openOrRecover(const FieldDefs& fields);
    // Discards an unposted edit or append, then lets the file go.
    void close();
    bool isOpen() const { return m_connection != nullptr; }
    State state() const { return m_state; }

    // The order, as field names separated by ";" ("ID", "Path", "Name"). Kept across close
    // and open; empty means the order of adding. While open, the current row stays current.
    void setIndexFieldNames(const QString& names);
    const QString& indexFieldNames() const { return m_indexFieldNames; }

    // Moving. A pending edit or append is posted first, as any move does.
    void first();
    void last();
    void next();
    void prior();
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    // Makes the first row (in the current order) whose field equals `value` exactly the
    // current row. An invalid QVariant looks for Null. False, and no move, when none matches.
    bool locate(const QString& fieldName, const QVariant& value);
    // Makes the row with this row id (the `ID` value) current; false when it is gone.
    bool gotoRowId(qint64 rowId);
    qint64 currentRowId() const { return m_current ? m_current->rowId : 0; }
    // 0-based position of the current row in the current order, -1 on an empty table.
    int recNo() const;
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }

    // Changing. append() starts a new row (all Null), edit() puts the current row into editing
    // (on an empty table it appends), post() writes and commits, cancel() drops the change.
    // deleteRow() deletes the current row and makes the next one current (else the one before).
    void append();
    void edit();
    void post();
    void cancel();
    void deleteRow();

    // Fields of the current row (or of the row being edited). Names are case-insensitive.
    const FieldDefs& fields() const { return m_fields; }
    int fieldIndex(const QString& name) const; // -1 when there is no such field
    QVariant value(int position) const;
    QVariant value(const QString& name) const;
    bool isNull(int position) const { return !value(position).isValid(); }
    bool isNull(const QString& name) const { return !value(name).isValid(); }
    // The value as text; Null gives the empty text.
    QString text(int position) const { return value(position).toString(); }
    QString text(const QString& name) const { return value(name).toString(); }
    // Only in edit or insert state. Text is cut to the field's width unless stored whole;
    // an invalid QVariant writes Null. The auto-increment field cannot be written.
    void setValue(int position, const QVariant& value);
    void setValue(const QString& name, const QVariant& value);

    // For grids: `count` rows from `offset` in the current order, or the rows that follow
    // `row`. They reflect the file at the moment of reading.
    QList<TableRow> readRows(int offset, int count) const;
    QList<TableRow> readRowsAfter(const TableRow& row, int count) const;

signals:
    void opened();
    void closed();
    // Rows were added or deleted, or the order changed: positions are no longer what they were.
    void rowsChanged();
    // One row's values changed without moving it in the order.
    void rowUpdated(qint64 rowId);

private:
    friend class TableBatch;
    void beginBatch();
    void endBatch();

    void openChecked(const FieldDefs& expected);
    void requireOpen() const;
    void checkBrowseMode();
    int requireField(const QString& name) const;
    int requireFieldPosition(int position) const;
    void ensureOrderIndex();
    std::optional<TableRow> fetchRow(const QString& where, const QVariantList& values,
                                     bool descending = false) const;
    QString selectSql() const;
    TableRow readRow(const QSqlQuery& query) const;
    void setCurrent(std::optional<TableRow> row, bool bof, bool eof);
    void insertRow();
    void updateRow();
    void announceRows();

    QString m_fileName;
    QString m_indexFieldNames;
    FieldDefs m_fields;
    std::unique_ptr<TableConnection> m_connection;
    std::optional<TableOrder> m_order;
    State m_state = State::Inactive;
    std::optional<TableRow> m_current;
    QVariantList m_buffer;
    bool m_bof = true;
    bool m_eof = true;
    // The row count as last counted, valid while no other connection has changed the file
    // (SQLite's data_version): counting 100,000 rows costs more than writing one.
    mutable int m_count = -1;
    mutable qint64 m_countVersion = 0;
    int m_batchDepth = 0;
    bool m_batchChangedRows = false;
};

// Joins every post and delete made while it lives into one transaction, committed when it
// ends, and announces the changed rows once. For long loops (emptying a table row by row):
// one commit instead of one per row. Whatever was done stays, also when an error ends the loop.
class TableBatch {
public:
    explicit TableBatch(Table& table);
    // Ends the batch if commit() did not; a failure then can only be logged.
    ~TableBatch();
    // Ends the batch now; throws when the commit fails.
    void commit();
    TableBatch(const TableBatch&) = delete;
    TableBatch& operator=(const TableBatch&) = delete;

private:
    Table& m_table;
    bool m_ended = false;
};

} // namespace quillane
