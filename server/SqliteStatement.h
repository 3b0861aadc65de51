#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace korva::standin {

// A statement that a server function runs on its own connection while the statement that
// called it is still stepping. Finalized when destroyed, so that no statement outlives a
// call (the connection could not close with one pending). Failures throw DatabaseError.
class SqliteStatement {
public:
    SqliteStatement(sqlite3 *db, const char *sql);

    void bind(int index, const QString &text);
    void bindValueOf(int index, sqlite3_value *value);

    // True while a row is there.
    bool step();
    bool isNull(int column) const;
    QString text(int column) const;
    qint64 integer(int column) const;

private:
    struct Finalizer {
        void operator()(sqlite3_stmt *statement) const;
    };
    void check(int rc) const;

    sqlite3 *m_db;
    std::unique_ptr<sqlite3_stmt, Finalizer> m_statement;
};

} // namespace korva::standin
