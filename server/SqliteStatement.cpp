/*
 * Wraps one prepared SQLite statement: the constructor compiles the SQL, the binds fill parameters
 * numbered from 1, step() runs it, and the column readers are valid only after step() returned
 * true.
 */
#include "server/SqliteStatement.h"

#include "platform/core/Error.h"

#include <sqlite3.h>

namespace korva::standin {

void SqliteStatement::Finalizer::operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }

SqliteStatement::SqliteStatement(sqlite3 *db, const char *sql) : m_db(db)
{
    sqlite3_stmt *statement = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    // Owned before the check, so that a throw still finalizes whatever was prepared.
    m_statement.reset(statement);
    check(rc);
}

void SqliteStatement::check(int rc) const
{
    // sqlite3_errmsg describes the connection's latest call, so check rc before making another.
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)));
}

void SqliteStatement::bind(int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is gone on return.
    check(sqlite3_bind_text(m_statement.get(), index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
}

void SqliteStatement::bindValueOf(int index, sqlite3_value *value)
{
    check(sqlite3_bind_value(m_statement.get(), index, value));
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_statement.get());
    check(rc);
    return rc == SQLITE_ROW;
}

bool SqliteStatement::isNull(int column) const { return sqlite3_column_type(m_statement.get(), column) == SQLITE_NULL; }

QString SqliteStatement::text(int column) const
{
    // Fetch the text first: this may convert the value to UTF-8, which determines the byte count
    // read next.
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement.get(), column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement.get(), column));
}

qint64 SqliteStatement::integer(int column) const { return sqlite3_column_int64(m_statement.get(), column); }

} // namespace korva::standin
