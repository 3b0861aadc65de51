/*
 * Collects rows as bracketed value lists and sends each full batch of 500 as a single INSERT. A
 * partial batch leaves only through finish(): of 1200 rows, add() sends two batches and finish()
 * the last 200.
 */
#include "server/RowWriter.h"

#include "platform/core/Error.h"
#include "platform/db/Session.h"

namespace korva::standin {

namespace {
// Large enough to keep the per-statement cost low, small enough to keep texts short.
constexpr qsizetype kBatchRows = 500;
} // namespace

RowWriter::RowWriter(db::Session &session, const Schema::Table &table)
    : m_session(session), m_head(QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                                     .arg(table.qualifiedName(), table.columnNames().join(QStringLiteral(", ")))),
      m_columns(int(table.columns.size()))
{
    m_pending.reserve(kBatchRows);
}

void RowWriter::add(const QStringList &literals)
{
    // Checked before the row is queued, so the error points at the offending row, not at a whole
    // batch.
    if (literals.size() != m_columns)
        throw Error(QStringLiteral("%1 values for %2 columns in: %3").arg(literals.size()).arg(m_columns).arg(m_head));
    m_pending << QLatin1Char('(') + literals.join(QLatin1Char(',')) + QLatin1Char(')');
    if (m_pending.size() >= kBatchRows)
        flush();
}

void RowWriter::finish() { flush(); }

void RowWriter::flush()
{
    // An INSERT head without any values would be invalid SQL.
    if (m_pending.isEmpty())
        return;
    m_session.execNative(m_head + m_pending.join(QLatin1Char(',')));
    m_pending.clear();
}

} // namespace korva::standin
