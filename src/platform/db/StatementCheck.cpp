/*
 * Checks a statement by letting the session's own engine parse or plan it. The Oracle text is
 * first adapted to the session's dialect, which may give several statements, and each then goes to
 * the function for that engine. The SQLite and PostgreSQL paths turn named parameters into
 * positional ones through toPositional, while the Oracle path passes the text on untouched as a
 * bound value. A refusal leaves as an exception carrying the engine's message.
 */
#include "platform/db/StatementCheck.h"

#include "platform/core/Error.h"
#include "platform/db/OracleDialect.h"
#include "platform/db/ParamBinding.h"
#include "platform/db/Session.h"
#include "platform/db/SqlLexer.h"
#include "platform/db/SqlText.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <libpq-fe.h>
#include <memory>

namespace korva::db {

namespace {

using PgResult = std::unique_ptr<PGresult, decltype(&PQclear)>;

// The server's own sentence, without the statement excerpt that may follow it.
QString pgFailure(const PGresult *result, PGconn *connection)
{
    // Without a result, or when the result has no primary message, the connection's last error
    // takes its place.
    const char *primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString text = QString::fromUtf8(primary ? primary : PQerrorMessage(connection)).trimmed();
    return text.isEmpty() ? QStringLiteral("Unknown database error") : text;
}

PgResult pgRun(PGconn *connection, const QByteArray &sql)
{
    return PgResult(PQexec(connection, sql.constData()), &PQclear);
}

bool pgSucceeded(const PGresult *result)
{
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

void checkOnPostgres(Session &session, const QString &statement)
{
    PGconn *connection = session.libpqConnection();
    if (!connection)
        throw DatabaseError(QStringLiteral("Statements are checked without running them on PostgreSQL only through "
                                           "its own driver (a postgresql: address), not through ODBC"));
    int mark = 0;
    // The counter goes up at each occurrence, so ":a + :a" uses $1 and $2, and the server infers a
    // type for each separately.
    const PositionalText text = toPositional(statement, [&mark](const QString &) {
        return placeholderFor(Dialect::PostgreSQL, Param::Type::Text, QStringLiteral("$%1").arg(++mark));
    });
    const char *name = "korva_check";
    // A generic plan keeps every parameter a parameter: nothing is folded away unchecked. The
    // transaction is rolled back whatever happens, though EXPLAIN runs nothing.
    if (!pgSucceeded(pgRun(connection, "BEGIN").get()))
        throw DatabaseError(pgFailure(nullptr, connection));
    // A refusal is kept here and thrown only at the end, so that the rollback and the deallocation
    // below run first.
    QString failure;
    // No parameter types are given (count 0, null array), which leaves the server to infer them.
    const PgResult prepared(PQprepare(connection, name, text.text.toUtf8().constData(), 0, nullptr), &PQclear);
    if (!pgSucceeded(prepared.get())) {
        failure = pgFailure(prepared.get(), connection);
    } else {
        const PgResult described(PQdescribePrepared(connection, name), &PQclear);
        // EXECUTE wants exactly as many values as the prepared statement has parameters, so the
        // count is asked of the server.
        QStringList nulls;
        for (int i = 0; i < PQnparams(described.get()); ++i)
            nulls << QStringLiteral("NULL");
        // Two parameters give "EXPLAIN EXECUTE korva_check(NULL,NULL)"; with none the parentheses
        // are left out. SET LOCAL lasts until the transaction ends, so the session's plan setting
        // is unchanged afterwards. Both commands go in one PQexec, which stops at the first
        // failure and returns the result of the last command it ran.
        const QString explain =
            QStringLiteral("SET LOCAL plan_cache_mode = force_generic_plan;"
                           " EXPLAIN EXECUTE %1%2")
                .arg(QLatin1String(name), nulls.isEmpty() ? QString() : QLatin1Char('(') + nulls.join(u',') + u')');
        const PgResult explained = pgRun(connection, explain.toUtf8());
        if (!pgSucceeded(explained.get()))
            failure = pgFailure(explained.get(), connection);
    }
    // The rollback must come before DEALLOCATE: after an error PostgreSQL refuses other commands
    // until the transaction ends. The prepared statement outlives the rollback, and left in place
    // its fixed name would make the next PQprepare fail.
    pgRun(connection, "ROLLBACK");
    if (pgSucceeded(prepared.get()))
        pgRun(connection, QByteArray("DEALLOCATE ") + name);
    if (!failure.isEmpty())
        throw DatabaseError(failure);
}

void checkOnSqlite(Session &session, const QString &statement)
{
    const PositionalText text = toPositional(statement, [](const QString &) { return QStringLiteral("?"); });
    QSqlQuery query(session.connection());
    // Preparing compiles the statement against the attached schemas, which is where an unknown
    // table or column shows; no step is taken.
    if (!query.prepare(text.text))
        throw session.failure(query.lastError());
}

// PARSE runs a DDL statement there and then; only what it merely parses gets to it.
void requireParsedOnly(const QString &sql)
{
    SqlLexer lexer(sql);
    SqlToken token;
    while (lexer.next(token) && token.isTrivia()) {
    }
    const QString head = token.text(sql).toString().toUpper();
    static const QStringList parsedOnly{"SELECT", "WITH", "INSERT", "UPDATE", "DELETE", "MERGE", "BEGIN", "DECLARE"};
    // The first meaningful token has to be a listed word; a query that opens with a parenthesis is
    // refused too.
    if (token.kind != SqlTokenKind::Word || !parsedOnly.contains(head))
        throw DatabaseError(QStringLiteral("Only queries, DML statements and anonymous blocks can be checked "
                                           "without running them"));
}

void checkOnOracle(Session &session, const QString &statement)
{
    // This has to come before anything reaches the server, because parsing a DDL statement would
    // carry it out.
    requireParsedOnly(statement);
    QSqlQuery query(session.connection());
    // The handler closes the cursor before raising the error again, so a refused statement leaves
    // no cursor open in the session.
    const QString block = QStringLiteral("DECLARE\n"
                                         "  c INTEGER := DBMS_SQL.OPEN_CURSOR;\n"
                                         "BEGIN\n"
                                         "  DBMS_SQL.PARSE(c, :statement, DBMS_SQL.NATIVE);\n"
                                         "  DBMS_SQL.CLOSE_CURSOR(c);\n"
                                         "EXCEPTION WHEN OTHERS THEN\n"
                                         "  DBMS_SQL.CLOSE_CURSOR(c);\n"
                                         "  RAISE;\n"
                                         "END;");
    if (!query.prepare(block))
        throw session.failure(query.lastError());
    // Bound as a value, the statement needs no quoting, and colon names inside it are not taken
    // for parameters of the block.
    query.bindValue(QStringLiteral(":statement"), statement);
    if (!query.exec())
        throw session.failure(query.lastError());
}

} // namespace

void checkWithoutRunning(Session &session, const QString &oracleSql)
{
    session.prepareToRun();
    const AdaptedSql adapted = adaptToDialect(oracleSql, session.dialect());
    // Statements are checked in order, and the first refusal ends the loop by its exception.
    for (const QString &statement : adapted.statements) {
        switch (session.dialect()) {
        case Dialect::SQLite:
            checkOnSqlite(session, statement);
            break;
        case Dialect::PostgreSQL:
            checkOnPostgres(session, statement);
            break;
        case Dialect::Oracle:
            checkOnOracle(session, statement);
            break;
        }
    }
}

} // namespace korva::db
