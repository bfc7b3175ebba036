/*
 * Times one insert per fresh SQLite file. Each run opens a new file under one fixed connection
 * name, creates the table, then prepares and binds a single row. Only the insert is timed. The
 * connection is removed and the file deleted before the next run, so every insert meets an empty
 * file.
 */
#include "PlainSqlite.h"

#include "Bench.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace quillane::bench {

double plainInsertMs(const QString& folder, int runs) {
    const QString connection = QStringLiteral("bench-plain-insert");
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const QString path = folder + QStringLiteral("/plain-%1.db").arg(run);
        {
            // db and query live in this block so that no handle to the connection remains when
            // removeDatabase runs below.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(path);
            db.open();
            QSqlQuery query(db);
            query.exec(QStringLiteral("CREATE TABLE t(ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                      "Name TEXT, Description TEXT, Path TEXT, Type TEXT, "
                                      "DateAdded TEXT)"));
            query.prepare(QStringLiteral("INSERT INTO t(Name, Description, Path, Type, "
                                         "DateAdded) VALUES(?, ?, ?, ?, ?)"));
            for (const char* value :
                 {"beach.jpg", "beach.jpg Description", "/home/user/Pictures/beach.jpg", "jpg",
                  "01.02.2024 10:00:00"})
                query.addBindValue(QString::fromLatin1(value));
            // Opening, creating the table and binding stay outside the measured time.
            QElapsedTimer timer;
            timer.start();
            query.exec();
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        QSqlDatabase::removeDatabase(connection);
        QFile::remove(path);
    }
    // runs must be at least 1, since median needs a non-empty set.
    return median(times);
}

} // namespace quillane::bench
