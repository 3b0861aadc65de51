#include "forms/QueryDataset.h"

#include "platform/db/Query.h"

namespace korva::forms {

db::Query &QueryDataset::active()
{
    if (!m_query.isActive())
        m_query.open();
    return m_query;
}

bool QueryDataset::moveTo(qsizetype row)
{
    // Each output starts at the first row: one that an output before released is read anew.
    if (row == 0 && m_query.isActive() && m_query.firstHeldRow() > 0)
        m_query.close();
    // Reads as far as `row` and no further: a cursor's rest stays on the server.
    if (!active().hasRow(row))
        return false;
    m_query.moveTo(row);
    return true;
}

int QueryDataset::columnIndex(const QString &name) { return active().fieldByName(name).index(); }

QVariant QueryDataset::value(int column) { return db::Field(&m_query, column).value(); }

void QueryDataset::releaseBefore(qsizetype row) { m_query.releaseBefore(row); }

void QueryDataset::readAhead(bool on) { m_query.setReadAhead(on); }

} // namespace korva::forms
