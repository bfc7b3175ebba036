#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace quillane {

// One SQLite connection to one table file, under a name of its own, removed again when the
// object goes. Every failure is thrown as TableError, marked damaged when SQLite says the
// file is not a database or is corrupt.
class TableConnection {
public:
    enum class Mode { OpenExisting, CreateNew };
    TableConnection(const QString& path, Mode mode);
    ~TableConnection();
    TableConnection(const TableConnection&) = delete;
    TableConnection& operator=(const TableConnection&) = delete;

    const QString& path() const { return m_path; }

    // Durable settings for writing: a rollback journal that is deleted after each commit (so a
    // table stays one file) and a full sync at every commit.
    void configureForWriting();

    // Prepares and runs `sql` with positional values; the query is positioned before the first
    // row of its result.
    QSqlQuery run(const QString& sql, const QVariantList& values = {});
    // The first column of the first row, or an invalid variant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& values = {});

    // Write transactions nest: only the outermost one talks to SQLite, and it takes the write
    // lock at once (BEGIN IMMEDIATE), waiting out other writers within the busy timeout.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }

    [[noreturn]] void fail(const QSqlError& error) const;

private:
    QString m_name;
    QString m_path;
    QSqlDatabase m_db;
    int m_depth = 0;
};

// Runs writes as one transaction; rolls back unless commit() was called.
class WriteTransaction {
public:
    explicit WriteTransaction(TableConnection& connection) : m_connection(connection) {
        m_connection.begin();
    }
    ~WriteTransaction();
    void commit();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

private:
    TableConnection& m_connection;
    bool m_done = false;
};

} // namespace quillane
