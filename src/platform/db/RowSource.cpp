/*
 * Runs a statement and picks how its rows will be read: through a cursor, from a query made for it
 * alone, or from one of the session's prepared queries.
 */
#include "platform/db/RowSource.h"

#include "platform/db/CursorRowSource.h"
#include "platform/db/Session.h"
#include "platform/db/SqlText.h"
#include "platform/db/StatementRowSource.h"

#include <QSqlQuery>

namespace korva::db {

std::unique_ptr<RowSource> RowSource::open(Session &session, const PositionalText &statement,
                                           const PositionalText *numbered, const ParamLookup &param,
                                           std::function<void()> readRest)
{
    // `numbered` is dereferenced here, so it must not be null when a statement with parameters
    // goes through libpq.
    if (!statement.names.isEmpty() && session.driver() == Driver::Libpq)
        return std::make_unique<CursorRowSource>(session, numbered->text, libpqValues(numbered->names, param),
                                                 std::move(readRest));
    if (statement.names.isEmpty() && session.dialect() != Dialect::SQLite) {
        // Run as it stands: PostgreSQL sends a prepared statement's rows (EXECUTE) only once it
        // has all of them, a plain statement's as they come.
        session.prepareToRun();
        auto own = std::make_unique<QSqlQuery>(session.connection());
        own->setForwardOnly(true);
        own->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        bindAndRun(*own, statement, param, session);
        // Taken before the pointer is moved below: the move leaves the query itself in place, so
        // the reference stays good whatever order the arguments are evaluated in.
        QSqlQuery &q = *own;
        return std::make_unique<StatementRowSource>(session, q, std::move(own), std::move(readRest));
    }
    QSqlQuery &q = session.prepared(statement.text);
    bindAndRun(q, statement, param, session);
    return std::make_unique<StatementRowSource>(session, q, nullptr, std::move(readRest));
}

} // namespace korva::db
