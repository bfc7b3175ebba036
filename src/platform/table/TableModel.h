#pragma once

#include "platform/table/Table.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

namespace quillane {

// Binds a Table to a grid (QTableView): one column per field in field order, headed by the
// field name, the rows in the table's current order. Attached, it shows the table whenever the
// table is open; detached, it shows no columns and no rows, also after the table reopens,
// until attach(). Read-only until editing is allowed; an edited cell is posted to the table at
// once. Rows are read in pages as the view asks for them, so a table of any size opens at once.
class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageSize = 128;

    explicit TableModel(QObject* parent = nullptr);

    // The table is not owned; the model follows its opening, closing and changes.
    void setTable(Table* table);
    Table* table() const { return m_table; }

    void attach();
    void detach();
    bool isAttached() const { return m_attached; }
    // Attached and the table open: the grid has columns.
    bool isShowing() const { return m_showing; }

    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }

    // Grid row of the table's current row, -1 when there is none or nothing is shown.
    int rowOfCurrent() const;
    // Makes the row shown at `row` the table's current row; false when it is gone.
    bool makeCurrent(int row);
    // The row id (`ID`) shown at `row`, 0 when there is none.
    qint64 rowIdAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // Reading or writing the table failed inside the model, where no exception may go; the
    // window shows the message. Sent from the event loop, once per failure.
    void failed(const QString& message);

private:
    void reload();
    void rowsChanged();
    void rowUpdated(qint64 rowId);
    const TableRow* rowAt(int row) const;
    void reportReadFailure(const QString& message) const;
    void report(const QString& message) const;

    QPointer<Table> m_table;
    bool m_attached = true;
    bool m_editable = false;
    bool m_showing = false;
    bool m_writing = false;
    int m_rows = 0;
    FieldDefs m_fields;
    mutable QHash<int, QList<TableRow>> m_pages;
    mutable QList<int> m_recentPages;
    mutable bool m_readFailureReported = false;
};

} // namespace quillane
