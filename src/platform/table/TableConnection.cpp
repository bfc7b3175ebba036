/*
 * Opens one SQLite connection per table file under a Qt connection name of its own, runs prepared
 * statements through it, and turns every SQLite failure into a TableError whose kind says whether
 * the file itself is damaged. Write transactions nest through a depth counter: only the outermost
 * begin sends BEGIN IMMEDIATE, and only the outermost commit or rollback reaches SQLite, while
 * inner ones just change the count. WriteTransaction pairs a begin with a rollback on scope exit
 * unless commit ran. Destroying a connection commits a transaction still open rather than dropping
 * it.
 */
#include "platform/table/TableConnection.h"

#include "platform/table/TableError.h"

#include <QFileInfo>
#include <QSqlError>
#include <QUrl>
#include <QtDebug>
#include <atomic>

namespace quillane {

namespace {

// Primary SQLite result codes; fail() masks an extended code down to one of these.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

// Qt registers connections globally by name, so each object needs a distinct name even for the
// same file; the counter is atomic so connections made on different threads still get distinct
// names.
QString uniqueConnectionName() {
    static std::atomic<quint64> counter{0};
    return QStringLiteral("quillane-table-%1").arg(++counter);
}

// A file: URI, so that SQLite can be told not to create a file that should already exist.
QString sqliteUri(const QString& path, TableConnection::Mode mode) {
    // Percent-encoding everything but slashes keeps spaces, '?' or '#' in a path from being read
    // as URI syntax: "/data/my table.db" becomes "file:/data/my%20table.db?mode=rw". With mode=rw,
    // opening a missing file fails instead of creating it.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    return QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(absolute, "/")) +
           (mode == TableConnection::Mode::CreateNew ? QStringLiteral("?mode=rwc")
                                                     : QStringLiteral("?mode=rw"));
}

} // namespace

TableConnection::TableConnection(const QString& path, Mode mode)
    : m_name(uniqueConnectionName()), m_path(path) {
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(sqliteUri(path, mode));
    // Another process may be writing the same file: wait for its lock instead of failing.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_URI"));
    // The destructor does not run when the constructor throws, so the registration is undone here
    // before failing.
    if (!m_db.open()) {
        const QSqlError error = m_db.lastError();
        // The handle is dropped before removeDatabase, because Qt warns about removing a
        // connection that a QSqlDatabase still refers to.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        fail(error);
    }
}

TableConnection::~TableConnection() {
    if (m_depth > 0) {
        // Whatever a caller wrote stays: a close never rolls back finished writes.
        QSqlQuery commit(m_db);
        if (!commit.exec(QStringLiteral("COMMIT")))
            qWarning() << "table" << m_path << "commit at close failed:" << commit.lastError();
    }
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

void TableConnection::configureForWriting() {
    run(QStringLiteral("PRAGMA journal_mode=DELETE"));
    run(QStringLiteral("PRAGMA synchronous=FULL"));
}

QSqlQuery TableConnection::run(const QString& sql, const QVariantList& values) {
    QSqlQuery query(m_db);
    // Forward-only keeps Qt from caching rows that callers read once, in order.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        fail(query.lastError());
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        fail(query.lastError());
    return query;
}

QVariant TableConnection::scalar(const QString& sql, const QVariantList& values) {
    QSqlQuery query = run(sql, values);
    // next() is false both at the end of the result and on an error; only the error is thrown, and
    // an empty result gives an invalid variant.
    if (!query.next()) {
        if (query.lastError().isValid())
            fail(query.lastError());
        return {};
    }
    return query.value(0);
}

void TableConnection::begin() {
    if (m_depth == 0)
        run(QStringLiteral("BEGIN IMMEDIATE"));
    ++m_depth;
}

void TableConnection::commit() {
    if (m_depth == 1) {
        try {
            run(QStringLiteral("COMMIT"));
        } catch (const TableError&) {
            // The failed outermost COMMIT is rolled back so the file is not left inside a
            // transaction; rollback lowers the depth, and the rethrow skips the decrement below,
            // so it drops exactly once.
            rollback();
            throw;
        }
    }
    --m_depth;
}

void TableConnection::rollback() {
    // An inner rollback only lowers the depth and leaves the outer transaction to commit or roll
    // back.
    if (m_depth == 1) {
        // After a full disk or an I/O error SQLite may have rolled back on its own already.
        QSqlQuery query(m_db);
        if (!query.exec(QStringLiteral("ROLLBACK")) &&
            !query.lastError().databaseText().contains(QLatin1String("no transaction is active")))
            qWarning() << "table" << m_path << "rollback failed:" << query.lastError();
    }
    --m_depth;
}

void TableConnection::fail(const QSqlError& error) const {
    // The low byte of an extended result code is its primary code: 267 & 0xff gives 11, which
    // counts as corrupt.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    const bool damaged = code == kSqliteCorrupt || code == kSqliteNotADatabase;
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.driverText();
    throw TableError(QStringLiteral("%1: %2").arg(QFileInfo(m_path).fileName(), text),
                     damaged ? TableError::Kind::Damaged : TableError::Kind::Failure);
}

WriteTransaction::~WriteTransaction() {
    if (!m_done)
        m_connection.rollback();
}

// Marked done before committing, because a failing outermost commit has already rolled back; the
// destructor must not roll back a second time.
void WriteTransaction::commit() {
    m_done = true;
    m_connection.commit();
}

} // namespace quillane
