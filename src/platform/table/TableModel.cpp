/*
 * Shows an open Table as a Qt table model for grid views, reading rows lazily in pages of
 * kPageSize and keeping at most kMaxPages of them, dropping the least recently used first. Cells
 * show only while a table is set, attached and open. Opening, closing, destroying the table or
 * adding and removing rows triggers a full reset and recount, while a single updated row is
 * patched into its cached page. Edits go through the table's cursor: setData moves to the row by
 * its id, then edits and posts, and cancels on failure. Failures reach the outside through the
 * queued failed signal, never as exceptions into the view.
 */
#include "platform/table/TableModel.h"

#include "platform/core/FacilityError.h"

#include <QDateTime>
#include <QLocale>

namespace quillane {

namespace {

// Enough pages for several screens around each of a few places the user looked at.
constexpr int kMaxPages = 48;

// Null gives an invalid variant, an empty cell; booleans become True or False and date-times the
// locale's short form. The edit role gets the raw value instead.
QVariant displayValue(const FieldDef& field, const QVariant& value) {
    if (!value.isValid())
        return {};
    switch (field.type) {
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::DateTime:
        return QLocale().toString(value.toDateTime(), QLocale::ShortFormat);
    default:
        return value;
    }
}

} // namespace

TableModel::TableModel(QObject* parent) : QAbstractTableModel(parent) {}

void TableModel::setTable(Table* table) {
    // Every connection from the previous table to this model is cut, so its signals no longer
    // reach it.
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    if (table) {
        connect(table, &Table::opened, this, &TableModel::reload);
        connect(table, &Table::closed, this, &TableModel::reload);
        connect(table, &Table::rowsChanged, this, &TableModel::rowsChanged);
        connect(table, &Table::rowUpdated, this, &TableModel::rowUpdated);
        connect(table, &QObject::destroyed, this, &TableModel::reload);
    }
    reload();
}

void TableModel::attach() {
    m_attached = true;
    reload();
}

void TableModel::detach() {
    m_attached = false;
    reload();
}

void TableModel::setEditable(bool editable) {
    if (m_editable == editable)
        return;
    m_editable = editable;
    // flags() depends on m_editable, so every shown cell is announced as changed for the view to
    // ask again.
    if (m_showing && m_rows > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
}

void TableModel::reload() {
    beginResetModel();
    m_pages.clear();
    m_recentPages.clear();
    m_readFailureReported = false;
    m_showing = m_table && m_attached && m_table->isOpen();
    m_fields = m_showing ? m_table->fields() : FieldDefs();
    m_rows = 0;
    if (m_showing) {
        try {
            // When counting fails, the model shows no rows and the failure is reported.
            m_rows = m_table->recordCount();
        } catch (const FacilityError& error) {
            report(error.message());
        }
    }
    endResetModel();
}

void TableModel::rowsChanged() {
    // A change made through setData is announced while the view is still committing the
    // editor; the view is told after that.
    if (m_writing)
        QMetaObject::invokeMethod(this, &TableModel::reload, Qt::QueuedConnection);
    else
        reload();
}

void TableModel::rowUpdated(qint64 rowId) {
    if (!m_showing || !m_table)
        return;
    for (auto page = m_pages.begin(); page != m_pages.end(); ++page) {
        for (int i = 0; i < page->size(); ++i) {
            TableRow& row = (*page)[i];
            if (row.rowId != rowId)
                continue;
            // The cursor holds the new values only when this row is current; otherwise the cached
            // values stay and the row is only repainted.
            if (m_table->currentRowId() == rowId) {
                for (int field = 0; field < row.values.size(); ++field)
                    row.values[field] = m_table->value(field);
            }
            // The model row is the page key times kPageSize plus the position within the page.
            const int shown = page.key() * kPageSize + i;
            emit dataChanged(index(shown, 0), index(shown, columnCount() - 1));
            // Row ids are unique, so the first match is the only one.
            return;
        }
    }
}

const TableRow* TableModel::rowAt(int row) const {
    if (!m_showing || !m_table || row < 0 || row >= m_rows)
        return nullptr;
    const int page = row / kPageSize;
    auto found = m_pages.find(page);
    if (found == m_pages.end()) {
        QList<TableRow> rows;
        try {
            // Continuing from the page before is a seek in the order's index; an offset would
            // step over every row before it.
            const auto before = m_pages.constFind(page - 1);
            // Only a full previous page can anchor the next: a short one ends at the table's end
            // or came from a failed read.
            if (before != m_pages.cend() && before->size() == kPageSize)
                rows = m_table->readRowsAfter(before->last(), kPageSize);
            else
                rows = m_table->readRows(page * kPageSize, kPageSize);
        } catch (const FacilityError& error) {
            // A failed read still caches an empty page, so those rows show empty and are not read
            // again until the next reload.
            reportReadFailure(error.message());
        }
        // m_recentPages runs from least to most recently used; the oldest page is dropped to make
        // room.
        if (m_recentPages.size() >= kMaxPages)
            m_pages.remove(m_recentPages.takeFirst());
        found = m_pages.insert(page, rows);
    } else {
        m_recentPages.removeOne(page);
    }
    m_recentPages.append(page);
    const int offset = row % kPageSize;
    // The file may have shrunk since the count, so a page can be shorter than expected; rows past
    // its end show empty.
    return offset < found->size() ? &found->at(offset) : nullptr;
}

// A view asks for every visible cell: one message per failure is enough.
void TableModel::reportReadFailure(const QString& message) const {
    if (m_readFailureReported)
        return;
    m_readFailureReported = true;
    report(message);
}

void TableModel::report(const QString& message) const {
    // Callers are const paths such as data(). The emit is queued so listeners run after the
    // current model call returns, not in the middle of a view's query or a reset.
    auto* self = const_cast<TableModel*>(this);
    QMetaObject::invokeMethod(
        self, [self, message] { emit self->failed(message); }, Qt::QueuedConnection);
}

int TableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int TableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    // The tool tip shows the whole text of a cell too narrow for it (a long path, say).
    if (!index.isValid() ||
        (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole))
        return {};
    const TableRow* row = rowAt(index.row());
    if (!row || index.column() >= row->values.size())
        return {};
    const QVariant& value = row->values.at(index.column());
    return role == Qt::EditRole ? value : displayValue(m_fields.at(index.column()), value);
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_fields.size())
        return m_fields.at(section).name;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // The auto-increment field belongs to the table: it records the order of adding.
    if (m_editable && m_fields.at(index.column()).type != FieldType::AutoInc)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!m_editable || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const qint64 rowId = rowIdAt(index.row());
    // A row id of 0 means no row could be read at that position.
    if (rowId == 0)
        return false;
    // Lets rowsChanged() see that a change announced during post() comes from this edit.
    m_writing = true;
    bool written = false;
    try {
        // The row may have been deleted through another connection since its page was read.
        if (!m_table->gotoRowId(rowId)) {
            report(tr("The row no longer exists."));
        } else {
            m_table->edit();
            m_table->setValue(index.column(), value);
            m_table->post();
            written = true;
        }
    } catch (const FacilityError& error) {
        // Drops the unposted change so the table returns to browsing.
        m_table->cancel();
        report(error.message());
    }
    m_writing = false;
    return written;
}

int TableModel::rowOfCurrent() const {
    if (!m_showing || !m_table)
        return -1;
    try {
        const int row = m_table->recNo();
        // recNo can reach past the counted rows when rows were added since the last reload; such a
        // row has no place in the view yet.
        return row < m_rows ? row : -1;
    } catch (const FacilityError& error) {
        report(error.message());
        return -1;
    }
}

bool TableModel::makeCurrent(int row) {
    // Goes through the shown row's id rather than its position, so the row picked in the view
    // becomes current even if the order moved underneath.
    const qint64 rowId = rowIdAt(row);
    if (rowId == 0)
        return false;
    try {
        return m_table->gotoRowId(rowId);
    } catch (const FacilityError& error) {
        report(error.message());
        return false;
    }
}

qint64 TableModel::rowIdAt(int row) const {
    const TableRow* shown = rowAt(row);
    return shown ? shown->rowId : 0;
}

} // namespace quillane
