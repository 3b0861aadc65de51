#include "platform/db/CursorRowSource.h"

#include "platform/core/Error.h"
#include "platform/db/ConnectionGate.h"
#include "platform/db/Session.h"
#include "platform/db/SqlError.h"
#include "platform/db/Watchdog.h"

#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <libpq-fe.h>
#include <limits>
#include <optional>

namespace korva::db {

namespace {

QString nextCursorName()
{
    static std::atomic<quint64> counter{0};
    return QStringLiteral("korva_cursor_%1").arg(++counter);
}

// The session's statement_timeout in milliseconds (0: none).
qint64 statementTimeout(Session &session)
{
    QSqlQuery q(session.connection());
    if (!q.exec(QStringLiteral("SELECT setting FROM pg_catalog.pg_settings WHERE name = 'statement_timeout'")))
        throw session.failure(q.lastError());
    return q.next() ? q.value(0).toLongLong() : 0;
}

// Declares a cursor that holds the statement's whole result past the implicit transaction
// (WITH HOLD), so the server computes every row here, as it does for EXECUTE: a failure in
// any row is the open's. The values travel apart from the text. The server computes the
// rows as the transaction commits, which its statement_timeout no longer watches: the
// session's limit is kept here, by cancelling the statement when it runs out.
void declareCursor(Session &session, const QString &name, const QString &statement,
                   const std::vector<std::optional<QByteArray>> &values)
{
    const QString sql = QStringLiteral("DECLARE %1 NO SCROLL CURSOR WITH HOLD FOR ").arg(name) + statement;
    const qint64 limit = statementTimeout(session);
    if (limit <= 0) {
        session.execPostgres(sql, values);
        return;
    }
    auto *cancel = PQgetCancel(session.libpqConnection());
    const std::unique_ptr<PGcancel, decltype(&PQfreeCancel)> owned(cancel, &PQfreeCancel);
    const Watchdog watchdog(std::chrono::milliseconds(limit), [cancel] {
        char message[256];
        PQcancel(cancel, message, int(sizeof message));
    });
    try {
        session.execPostgres(sql, values);
    } catch (const DatabaseError &) {
        if (watchdog.fired())
            throw DatabaseError(QStringLiteral("canceling statement due to statement timeout"));
        throw;
    }
}

} // namespace

CursorRowSource::CursorRowSource(Session &session, const QString &statement,
                                 const std::vector<std::optional<QByteArray>> &values, std::function<void()> readRest)
    : m_session(session), m_alive(session.liveness()), m_result(Dialect::PostgreSQL, Driver::Libpq)
{
    // libpq would drop the rest of a result still being read on the connection.
    session.prepareToRun();
    m_name = nextCursorName();
    declareCursor(session, m_name, statement, values);
    // Other statements leave the cursor alone; the session closing has it read the rest.
    session.holdUntilClose(this, std::move(readRest));
}

bool CursorRowSource::read(RowStore &rows, qsizetype count)
{
    requireSession();
    m_session.prepareToRun();
    QSqlQuery q(m_session.connection());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    return fetch(q, rows, count, {});
}

void CursorRowSource::prepareReadingAside()
{
    requireSession();
    m_session.prepareToRun();
    if (m_fetch)
        return;
    m_fetch = std::make_unique<QSqlQuery>(m_session.connection());
    // Not forward-only: the driver then takes a FETCH's rows whole as it runs, and storing them
    // needs the connection no more.
    m_fetch->setForwardOnly(false);
    m_fetch->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
}

bool CursorRowSource::readAside(RowStore &rows, qsizetype count, const Aside &aside)
{
    return fetch(*m_fetch, rows, count, aside.left);
}

void CursorRowSource::requireSession() const
{
    if (m_alive.expired())
        throw DatabaseError(QStringLiteral("The database session of this query has been closed"));
}

bool CursorRowSource::fetch(QSqlQuery &q, RowStore &rows, qsizetype count, const std::function<void()> &left)
{
    // FETCH takes a 32-bit count; reading everything asks for more.
    const QString how = count > std::numeric_limits<int>::max() ? QStringLiteral("ALL") : QString::number(count);
    const qsizetype before = rows.rowCount();
    const bool ran = m_session.run(q, QStringLiteral("FETCH FORWARD %1 FROM %2").arg(how, m_name));
    // The session's account of a failure looks at the connection: taken before it is left.
    const std::optional<DatabaseError> failed = ran ? std::nullopt : std::optional(m_session.failure(q.lastError()));
    if (left)
        left();
    if (failed)
        throw *failed;
    if (!m_result.columnsKnown())
        m_result.takeColumns(q, rows);
    // Read to its end at once: the connection must carry nothing half read between runs.
    m_result.append(q, rows, std::numeric_limits<qsizetype>::max());
    const QSqlError error = q.lastError();
    q.finish();
    // Taken whole as it ran, the rows of a FETCH read aside fail in no connection.
    if (error.isValid())
        throw left ? sqlErrorToException(error) : m_session.failure(error);
    if (rows.rowCount() - before < count) {
        ResultRows::end(rows);
        return false;
    }
    return true;
}

void CursorRowSource::stop() noexcept
{
    // A session that closed has dropped its cursors.
    if (m_alive.expired())
        return;
    // A query of the session reading on another thread leaves the connection first.
    const ConnectionGate::Access here(m_session.gate());
    m_session.releaseHold(this);
    m_fetch.reset();
    // A cursor left open goes with its session.
    try {
        m_session.prepareToRun();
        QSqlQuery q(m_session.connection());
        q.exec(QStringLiteral("CLOSE ") + m_name);
    } catch (const std::exception &) {
    }
}

} // namespace korva::db
