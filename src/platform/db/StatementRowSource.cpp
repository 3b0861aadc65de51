/*
 * Feeds a running statement's rows into a RowStore in portions. Both read calls go through
 * readRows, which takes the columns once, fetches inside the session's blocking call and then
 * tells apart more rows, a failure and the end. The session is told of the open result only when a
 * portion leaves rows behind, and stop() withdraws that.
 */
#include "platform/db/StatementRowSource.h"

#include "platform/core/Error.h"
#include "platform/db/ConnectionGate.h"
#include "platform/db/Session.h"

#include <QSqlError>
#include <QSqlQuery>

namespace korva::db {

StatementRowSource::StatementRowSource(Session &session, QSqlQuery &q, std::unique_ptr<QSqlQuery> own,
                                       std::function<void()> readRest)
    : m_session(session), m_statement(q), m_own(std::move(own)), m_readRest(std::move(readRest)),
      m_result(session.dialect(), session.driver())
{
    if (!q.isSelect()) {
        q.finish();
        throw DatabaseError(QStringLiteral("The statement does not return a result set"));
    }
}

StatementRowSource::~StatementRowSource() = default;

bool StatementRowSource::read(RowStore &rows, qsizetype count) { return readRows(rows, count, {}); }

bool StatementRowSource::readAside(RowStore &rows, qsizetype count, const Aside &aside)
{
    return readRows(rows, count, aside.wanted);
}

bool StatementRowSource::readRows(RowStore &rows, qsizetype count, const std::function<bool()> &stop)
{
    if (!m_result.columnsKnown())
        m_result.takeColumns(m_statement, rows);
    bool more = false;
    const bool ok = m_session.blocking(
        [&] {
            // The limit is a total: with 200 rows held and a count of 100, reading goes on up to
            // 300.
            more = m_result.append(m_statement, rows, rows.rowCount() + count, stop);
            // No more rows can mean the end or an error, and only the statement's last error tells
            // which.
            return more || !m_statement.lastError().isValid();
        },
        &m_statement);
    if (more) {
        // Registered once per result, however many portions follow.
        if (!m_registered) {
            m_session.beginReading(&m_statement, m_readRest);
            m_registered = true;
        }
        return true;
    }
    if (!ok)
        throw m_session.failure(m_statement.lastError());
    ResultRows::end(rows);
    return false;
}

void StatementRowSource::stop() noexcept
{
    // On the session's thread, which a call away keeps in its wait.
    const ConnectionGate::Access here(m_session.gate());
    // The result is closed first, and only then does the session stop counting it as being read.
    m_statement.finish();
    m_session.endReading(&m_statement);
}

} // namespace korva::db
