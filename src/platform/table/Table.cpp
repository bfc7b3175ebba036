/*
 * Keeps one SQLite table file open as a cursor over its rows, ordered by the index field names.
 * There is at most one current row, and edits go into a buffer until post writes them in a
 * transaction. Navigation keeps no query open: each step fetches the single row before or after
 * the current one through a WHERE clause built by the order. The row count is cached and checked
 * against data_version. Changes made inside a batch are announced as one rowsChanged when the
 * outermost batch ends.
 */
#include "platform/table/Table.h"

#include "platform/table/DamagedFile.h"
#include "platform/table/TableConnection.h"
#include "platform/table/TableError.h"
#include "platform/table/TableSchema.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>
#include <QtDebug>
#include <algorithm>
#include <atomic>

namespace quillane {

namespace {

QString shortName(const QString& path) {
    return QFileInfo(path).fileName();
}

// A name next to the target for building a new file, unique to this process and call.
QString scratchName(const QString& path) {
    // The counter makes names differ between calls in this process; the pid makes them differ
    // between processes.
    static std::atomic<quint64> counter{0};
    return path +
           QStringLiteral(".new-%1-%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}

void removeScratch(const QString& scratch) {
    QFile::remove(scratch);
    // The journal that may be left next to the scratch file is removed as well.
    QFile::remove(scratch + QStringLiteral("-journal"));
}

} // namespace

Table::Table(QObject* parent) : QObject(parent) {}

Table::~Table() {
    // The connection is dropped without close(), so the destructor emits no closed signal.
    m_connection.reset();
}

void Table::setFileName(const QString& fileName) {
    m_fileName = fileName;
}

void Table::create(const FieldDefs& fields) {
    // Definitions are checked before anything is closed or written, so a bad definition leaves an
    // open table untouched.
    tableschema::checkDefinitions(fields);
    close();
    // An existing file is never replaced; openOrRecover moves a damaged one aside before creating.
    if (QFileInfo::exists(m_fileName))
        throw TableError(
            QStringLiteral("Cannot create \"%1\": the file exists.").arg(shortName(m_fileName)));
    // Built under another name and renamed into place, so that a crash never leaves a
    // half-made table behind under the real name.
    const QString scratch = scratchName(m_fileName);
    try {
        TableConnection connection(scratch, TableConnection::Mode::CreateNew);
        connection.configureForWriting();
        WriteTransaction transaction(connection);
        tableschema::write(connection, fields);
        transaction.commit();
    } catch (...) {
        // Any failure removes the scratch file and its journal, then passes the error on.
        removeScratch(scratch);
        throw;
    }
    // The rename does not replace a file that appeared under the real name meanwhile; in that case
    // the create fails.
    if (!QFile::rename(scratch, m_fileName)) {
        removeScratch(scratch);
        throw TableError(QStringLiteral("Cannot create \"%1\".").arg(shortName(m_fileName)));
    }
    // The folder entry is flushed so the new name is durable, then the file is opened and checked
    // like any other.
    syncFolder(QFileInfo(m_fileName).absolutePath());
    openChecked(fields);
}

void Table::open(const FieldDefs& expected) {
    // Opening a table that is already open does nothing, even with different expected fields.
    if (isOpen())
        return;
    if (!QFileInfo::exists(m_fileName))
        throw TableError(QStringLiteral("Cannot open \"%1\": the file does not exist.")
                             .arg(shortName(m_fileName)));
    openChecked(expected);
}

OpenOutcome Table::openOrRecover(const FieldDefs& fields) {
    close();
    // There are three outcomes: a missing file is created, a readable one is opened, and one
    // rejected as Damaged is moved aside and replaced by an empty table. Other errors pass on
    // unchanged.
    if (!QFileInfo::exists(m_fileName)) {
        create(fields);
        return {OpenOutcome::Status::Created, {}, {}};
    }
    QString reason;
    try {
        openChecked(fields);
        return {OpenOutcome::Status::Opened, {}, {}};
    } catch (const TableError& error) {
        if (!error.damaged())
            throw;
        reason = error.message();
        // The file-name prefix in the message is removed because the recovery message names the
        // file itself. For example, "t.db: the columns are not the expected ones" keeps only the
        // text after "t.db: ".
        const QString prefix = shortName(m_fileName) + QStringLiteral(": ");
        if (reason.startsWith(prefix))
            reason = reason.mid(prefix.size());
    }
    const QString movedTo = moveDamagedAside(m_fileName);
    create(fields);
    const QString message =
        QStringLiteral("The file \"%1\" could not be read as a table (%2). It was moved to \"%3\" "
                       "and an empty table was started.")
            .arg(shortName(m_fileName), reason, shortName(movedTo));
    return {OpenOutcome::Status::Recovered, message, movedTo};
}

// Everything is read and checked on a local connection. Members change only after every check
// passes, so a failed open leaves the table closed.
void Table::openChecked(const FieldDefs& expected) {
    auto connection =
        std::make_unique<TableConnection>(m_fileName, TableConnection::Mode::OpenExisting);
    FieldDefs fields = tableschema::read(*connection);
    // An empty expected list skips both the upgrade and the column check.
    if (!expected.isEmpty() && tableschema::isOlderLayout(fields, expected)) {
        // Written before fields were added at the end: the rows are kept, the new fields Null.
        connection->configureForWriting();
        WriteTransaction transaction(*connection);
        tableschema::addMissingFields(*connection, fields, expected);
        transaction.commit();
        // The schema is read again so the column check below sees the added fields.
        fields = tableschema::read(*connection);
    }
    if (!expected.isEmpty() && !tableschema::sameColumns(fields, expected))
        throw TableError(
            QStringLiteral("%1: the columns are not the expected ones").arg(shortName(m_fileName)),
            TableError::Kind::Damaged);
    TableOrder order(fields, m_indexFieldNames);
    connection->configureForWriting();
    // The first and the last row: a truncated file or damaged end pages show here, as Damaged,
    // without reading the whole table.
    connection->scalar(QStringLiteral("SELECT * FROM records ORDER BY rowid LIMIT 1"));
    connection->scalar(QStringLiteral("SELECT * FROM records ORDER BY rowid DESC LIMIT 1"));
    const int count = tableschema::rowCount(*connection);
    // data_version is recorded with the count so recordCount can tell when another connection
    // changed the file.
    const qint64 version = connection->scalar(QStringLiteral("PRAGMA data_version")).toLongLong();

    m_connection = std::move(connection);
    m_fields = fields;
    m_order = order;
    m_state = State::Browse;
    m_count = count;
    m_countVersion = version;
    ensureOrderIndex();
    // The cursor starts on the first row in order; an empty table is both bof and eof.
    const auto row = fetchRow(QString(), {});
    setCurrent(row, true, !row);
    emit opened();
}

void Table::close() {
    if (!isOpen())
        return;
    // An unposted edit is dropped here, not posted.
    m_state = State::Inactive;
    m_buffer.clear();
    m_current.reset();
    m_bof = m_eof = true;
    m_batchDepth = 0;
    m_batchChangedRows = false;
    m_count = -1;
    m_connection.reset();
    emit closed();
}

void Table::setIndexFieldNames(const QString& names) {
    if (!isOpen()) {
        m_indexFieldNames = names;
        return;
    }
    // Any pending edit is posted under the old order before the order changes.
    checkBrowseMode();
    // If building the new order throws, the old names and order stay in force.
    TableOrder order(m_fields, names);
    m_indexFieldNames = names;
    m_order = order;
    ensureOrderIndex();
    emit rowsChanged();
}

void Table::ensureOrderIndex() {
    const QString name = m_order->indexName();
    if (name.isEmpty())
        return;
    try {
        // The index is created only when sqlite_master has no index of that name.
        if (m_connection
                ->scalar(
                    QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='index' AND name=?"),
                    {name})
                .isValid())
            return;
        WriteTransaction transaction(*m_connection);
        m_connection->run(m_order->indexSql());
        transaction.commit();
    } catch (const TableError& error) {
        // Only speed is lost: a file we may not write is still ordered, by a full sort.
        qWarning() << "table" << m_fileName << "order index not made:" << error.message();
    }
}

void Table::requireOpen() const {
    if (!isOpen())
        throw TableError(QStringLiteral("Cannot perform this operation on a closed table."));
}

void Table::checkBrowseMode() {
    // Every navigation passes through here, so moving away posts the buffer; a post that throws
    // stops the move.
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

int Table::fieldIndex(const QString& name) const {
    for (int i = 0; i < m_fields.size(); ++i) {
        // Names match case-insensitively: "Title" finds "title".
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int Table::requireField(const QString& name) const {
    requireOpen();
    const int position = fieldIndex(name);
    if (position < 0)
        throw TableError(QStringLiteral("Field '%1' not found.").arg(name));
    return position;
}

QString Table::selectSql() const {
    // rowid comes first, so field i is column i + 1 in readRow.
    QStringList columns{QStringLiteral("rowid")};
    for (const FieldDef& field : m_fields)
        columns << tableschema::quoted(field.name);
    return QStringLiteral("SELECT %1 FROM records").arg(columns.join(QStringLiteral(", ")));
}

TableRow Table::readRow(const QSqlQuery& query) const {
    TableRow row;
    row.rowId = query.value(0).toLongLong();
    row.values.reserve(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i)
        row.values << (query.isNull(i + 1) ? QVariant()
                                           : loadedValue(m_fields.at(i), query.value(i + 1)));
    return row;
}

std::optional<TableRow> Table::fetchRow(const QString& where, const QVariantList& values,
                                        bool descending) const {
    QString sql = selectSql();
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    // The order's ORDER BY with LIMIT 1 picks the first row matching `where`, or the last one when
    // descending.
    sql += QStringLiteral(" ORDER BY ") +
           (descending ? m_order->orderByDescending() : m_order->orderBy()) +
           QStringLiteral(" LIMIT 1");
    QSqlQuery query = m_connection->run(sql, values);
    if (!query.next())
        return std::nullopt;
    return readRow(query);
}

void Table::setCurrent(std::optional<TableRow> row, bool bof, bool eof) {
    m_current = std::move(row);
    // Having no row always means both ends.
    m_bof = m_current ? bof : true;
    m_eof = m_current ? eof : true;
}

void Table::first() {
    requireOpen();
    checkBrowseMode();
    const auto row = fetchRow(QString(), {});
    setCurrent(row, true, !row);
}

void Table::last() {
    requireOpen();
    checkBrowseMode();
    const auto row = fetchRow(QString(), {}, true);
    setCurrent(row, !row, true);
}

void Table::next() {
    requireOpen();
    checkBrowseMode();
    // With no current row there is nothing to step from, so the cursor stays at both ends.
    if (!m_current) {
        setCurrent(std::nullopt, true, true);
        return;
    }
    QVariantList values;
    const QString where = m_order->after(*m_current, &values);
    // Past the last row, the current row stays and only eof is set, so value() still reads that
    // row.
    if (auto row = fetchRow(where, values))
        setCurrent(row, false, false);
    else
        m_eof = true;
}

void Table::prior() {
    requireOpen();
    checkBrowseMode();
    if (!m_current) {
        setCurrent(std::nullopt, true, true);
        return;
    }
    QVariantList values;
    const QString where = m_order->before(*m_current, &values);
    // Before the first row, the current row stays and only bof is set.
    if (auto row = fetchRow(where, values, true))
        setCurrent(row, false, false);
    else
        m_bof = true;
}

bool Table::locate(const QString& fieldName, const QVariant& value) {
    const int position = requireField(fieldName);
    checkBrowseMode();
    const FieldDef& field = m_fields.at(position);
    // The value is compared in its stored form (true becomes 1). Null is searched with IS NULL,
    // because = never matches NULL.
    const QVariant stored = storedValue(field, value);
    // An AutoInc field is searched as rowid, since insertRow takes its value from the row id
    // rather than writing the column.
    const QString column = field.type == FieldType::AutoInc ? QStringLiteral("rowid")
                                                            : tableschema::quoted(field.name);
    const auto row = stored.isValid() ? fetchRow(column + QStringLiteral(" = ?"), {stored})
                                      : fetchRow(column + QStringLiteral(" IS NULL"), {});
    if (!row)
        return false;
    setCurrent(row, false, false);
    return true;
}

bool Table::gotoRowId(qint64 rowId) {
    requireOpen();
    checkBrowseMode();
    const auto row = fetchRow(QStringLiteral("rowid = ?"), {rowId});
    if (!row)
        return false;
    setCurrent(row, false, false);
    return true;
}

int Table::recNo() const {
    requireOpen();
    if (!m_current)
        return -1;
    QVariantList values;
    // Counts the rows ordered before the current one, so the number is zero-based: the first row
    // gives 0.
    const QString where = m_order->before(*m_current, &values);
    return m_connection
        ->scalar(QStringLiteral("SELECT count(*) FROM records WHERE ") + where, values)
        .toInt();
}

int Table::recordCount() const {
    requireOpen();
    // The cached count holds while data_version is unchanged. A negative m_count, as after close
    // or a failed batch, forces a fresh count.
    const qint64 version = m_connection->scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
    if (m_count < 0 || version != m_countVersion) {
        m_count = tableschema::rowCount(*m_connection);
        m_countVersion = version;
    }
    return m_count;
}

void Table::append() {
    requireOpen();
    checkBrowseMode();
    // Every field of the new buffer starts as an invalid variant, that is Null.
    m_buffer = QVariantList(m_fields.size());
    m_state = State::Insert;
}

void Table::edit() {
    requireOpen();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    // Editing with no current row, as in an empty table, becomes an append.
    if (!m_current) {
        append();
        return;
    }
    m_buffer = m_current->values;
    m_state = State::Edit;
}

void Table::post() {
    requireOpen();
    if (m_state == State::Insert)
        insertRow();
    else if (m_state == State::Edit)
        updateRow();
}

void Table::insertRow() {
    QStringList columns;
    QStringList marks;
    QVariantList values;
    // The AutoInc column is left out of the insert; the new row id becomes its value below.
    int autoInc = -1;
    for (int i = 0; i < m_fields.size(); ++i) {
        const FieldDef& field = m_fields.at(i);
        if (field.type == FieldType::AutoInc) {
            autoInc = i;
            continue;
        }
        columns << tableschema::quoted(field.name);
        marks << QStringLiteral("?");
        values << storedValue(field, m_buffer.at(i));
    }
    // With no non-AutoInc columns there is nothing to name, so DEFAULT VALUES is used.
    const QString sql = columns.isEmpty() ? QStringLiteral("INSERT INTO records DEFAULT VALUES")
                                          : QStringLiteral("INSERT INTO records(%1) VALUES(%2)")
                                                .arg(columns.join(u','), marks.join(u','));
    qint64 rowId = 0;
    WriteTransaction transaction(*m_connection);
    {
        const QSqlQuery query = m_connection->run(sql, values);
        rowId = query.lastInsertId().toLongLong();
    }
    transaction.commit();
    // A known count is kept current; an unknown one (-1) stays unknown.
    if (m_count >= 0)
        ++m_count;

    // The new row is built from the buffer rather than read back, and it becomes current.
    TableRow row{rowId, m_buffer};
    if (autoInc >= 0)
        row.values[autoInc] = int(rowId);
    m_buffer.clear();
    m_state = State::Browse;
    setCurrent(row, false, false);
    announceRows();
}

void Table::updateRow() {
    QStringList assignments;
    QVariantList values;
    for (int i = 0; i < m_fields.size(); ++i) {
        const FieldDef& field = m_fields.at(i);
        if (field.type == FieldType::AutoInc)
            continue;
        assignments << tableschema::quoted(field.name) + QStringLiteral(" = ?");
        values << storedValue(field, m_buffer.at(i));
    }
    const qint64 rowId = m_current->rowId;
    values << rowId;
    // When every field is AutoInc there is nothing to write; only the row in memory is updated.
    if (!assignments.isEmpty()) {
        WriteTransaction transaction(*m_connection);
        int changed = 0;
        {
            const QSqlQuery query = m_connection->run(
                QStringLiteral("UPDATE records SET %1 WHERE rowid = ?").arg(assignments.join(u',')),
                values);
            changed = query.numRowsAffected();
        }
        // Zero rows changed means the row is gone from the file. The error leaves the transaction
        // uncommitted and the table still in edit mode with its buffer.
        if (changed == 0)
            throw TableError(QStringLiteral("%1: the row being edited no longer exists.")
                                 .arg(shortName(m_fileName)));
        transaction.commit();
    }
    // Checked before the buffer replaces the current values. A changed order key can move the row,
    // so views get rowsChanged; otherwise they get only rowUpdated for this row.
    const bool moved = m_order->keyDiffers(*m_current, m_buffer);
    m_current->values = m_buffer;
    m_buffer.clear();
    m_state = State::Browse;
    if (moved)
        announceRows();
    else if (m_batchDepth > 0)
        m_batchChangedRows = true;
    else
        emit rowUpdated(rowId);
}

void Table::cancel() {
    if (m_state == State::Edit || m_state == State::Insert) {
        m_buffer.clear();
        m_state = State::Browse;
    }
}

void Table::deleteRow() {
    requireOpen();
    if (m_state == State::Insert) {
        cancel(); // the row being appended is not in the file yet
        return;
    }
    // A pending edit is dropped, not posted, before the current row is deleted.
    cancel();
    if (!m_current)
        throw TableError(QStringLiteral("Cannot perform this operation on an empty table."));
    const TableRow row = *m_current;
    WriteTransaction transaction(*m_connection);
    int deleted = 0;
    {
        const QSqlQuery query =
            m_connection->run(QStringLiteral("DELETE FROM records WHERE rowid = ?"), {row.rowId});
        deleted = query.numRowsAffected();
    }
    transaction.commit();
    if (m_count >= 0)
        m_count -= deleted;

    QVariantList values;
    // Using the deleted row's key, the cursor moves to the next row in order, or else to the
    // previous one, marked eof. With neither, the table is empty and both ends are set.
    if (auto following = fetchRow(m_order->after(row, &values), values)) {
        setCurrent(following, false, false);
    } else {
        values.clear();
        const auto preceding = fetchRow(m_order->before(row, &values), values, true);
        setCurrent(preceding, false, true);
    }
    announceRows();
}

void Table::announceRows() {
    if (m_batchDepth > 0)
        m_batchChangedRows = true;
    else
        emit rowsChanged();
}

int Table::requireFieldPosition(int position) const {
    requireOpen();
    if (position < 0 || position >= m_fields.size())
        throw TableError(QStringLiteral("Field index %1 out of range.").arg(position));
    return position;
}

QVariant Table::value(int position) const {
    requireFieldPosition(position);
    // During edit or insert the buffer is read, so a value that is set but not yet posted is seen.
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer.at(position);
    return m_current ? m_current->values.at(position) : QVariant();
}

QVariant Table::value(const QString& name) const {
    return value(requireField(name));
}

void Table::setValue(int position, const QVariant& value) {
    requireFieldPosition(position);
    const FieldDef& field = m_fields.at(position);
    if (m_state != State::Edit && m_state != State::Insert)
        throw TableError(QStringLiteral("Table is not in edit or insert mode."));
    if (field.type == FieldType::AutoInc)
        throw TableError(QStringLiteral("Field '%1' cannot be modified.").arg(field.name));
    // Kept already converted, so a value of the wrong type throws here rather than at post.
    m_buffer[position] = normalizedValue(field, value);
}

void Table::setValue(const QString& name, const QVariant& value) {
    setValue(requireField(name), value);
}

QList<TableRow> Table::readRows(int offset, int count) const {
    requireOpen();
    // SQLite steps over every skipped row, so a page in the second half of a long table is
    // read from the end, in the reversed order.
    const int total = recordCount();
    // For example, with total 1000, offset 900 and count 50, end is 950. The descending query with
    // LIMIT 50 OFFSET 50 skips rows 999 to 950 and takes 949 down to 900, which the reversal turns
    // into 900 to 949.
    const bool fromEnd = offset > total / 2;
    // end is held at the total, and the descending LIMIT is held at zero when the offset lies past
    // the end.
    const int end = std::min(total, offset + count);
    QSqlQuery query =
        fromEnd ? m_connection->run(selectSql() + QStringLiteral(" ORDER BY ") +
                                        m_order->orderByDescending() +
                                        QStringLiteral(" LIMIT ? OFFSET ?"),
                                    {std::max(0, end - offset), total - end})
                : m_connection->run(selectSql() + QStringLiteral(" ORDER BY ") +
                                        m_order->orderBy() + QStringLiteral(" LIMIT ? OFFSET ?"),
                                    {count, offset});
    QList<TableRow> rows;
    while (query.next())
        rows << readRow(query);
    if (fromEnd)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

QList<TableRow> Table::readRowsAfter(const TableRow& row, int count) const {
    requireOpen();
    QVariantList values;
    const QString where = m_order->after(row, &values);
    values << count;
    // Finds the page after a known row by its key rather than by an offset, so no skipped rows are
    // stepped over.
    QSqlQuery query = m_connection->run(selectSql() + QStringLiteral(" WHERE ") + where +
                                            QStringLiteral(" ORDER BY ") + m_order->orderBy() +
                                            QStringLiteral(" LIMIT ?"),
                                        values);
    QList<TableRow> rows;
    while (query.next())
        rows << readRow(query);
    return rows;
}

void Table::beginBatch() {
    requireOpen();
    checkBrowseMode();
    // Each level is begun on the connection and counted; rowsChanged waits until the depth is back
    // to zero.
    m_connection->begin();
    ++m_batchDepth;
}

void Table::endBatch() {
    if (m_batchDepth == 0)
        return; // the table was closed meanwhile, which committed the batch
    --m_batchDepth;
    // Only the outermost end announces, and the flag is cleared before the commit so a throw
    // cannot leave it set.
    const bool announce = m_batchDepth == 0 && m_batchChangedRows;
    if (announce)
        m_batchChangedRows = false;
    try {
        m_connection->commit();
    } catch (...) {
        m_count = -1; // rolled back: count again
        // Rows may have changed in memory before the rollback, so views are told before the error
        // passes on.
        if (announce)
            emit rowsChanged();
        throw;
    }
    if (announce)
        emit rowsChanged();
}

TableBatch::TableBatch(Table& table) : m_table(table) {
    m_table.beginBatch();
}

TableBatch::~TableBatch() {
    // An ended batch is not ended twice. Otherwise the destructor ends it and only logs a failed
    // commit rather than throwing.
    if (m_ended)
        return;
    try {
        m_table.endBatch();
    } catch (const FacilityError& error) {
        qWarning() << "table" << m_table.fileName() << "batch commit failed:" << error.message();
    }
}

void TableBatch::commit() {
    // Marked ended before committing, so the destructor does not retry a commit that failed.
    m_ended = true;
    m_table.endBatch();
}

} // namespace quillane
