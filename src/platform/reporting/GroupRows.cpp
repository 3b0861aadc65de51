#include "platform/reporting/GroupRows.h"

#include "platform/core/Error.h"

namespace korva::reporting {

GroupRows::GroupRows(Dataset &rows, qsizetype first, int keyColumn)
    : m_rows(rows), m_first(first), m_keyColumn(keyColumn)
{
    if (!m_rows.moveTo(first))
        throw Error(QStringLiteral("A group starts at row %1, which the rows do not have").arg(first));
    m_key = m_rows.value(keyColumn);
}

bool GroupRows::moveTo(qsizetype row)
{
    if (row < 0 || (m_count && row >= *m_count))
        return false;
    if (m_rows.moveTo(m_first + row) && m_rows.value(m_keyColumn) == m_key) {
        m_current = row;
        return true;
    }
    // Past the group: the rows go back where the group had them. Only the row right after one
    // of the group's says where it ends.
    if (row <= m_current + 1)
        m_count = row;
    m_rows.moveTo(m_first + m_current);
    return false;
}

qsizetype GroupRows::count()
{
    const qsizetype current = m_current;
    for (qsizetype row = current + 1; !m_count; ++row)
        moveTo(row);
    moveTo(current);
    return *m_count;
}

} // namespace korva::reporting
