#pragma once

#include "platform/reporting/Dataset.h"

#include <optional>

namespace korva::reporting {

// The rows of one group of another dataset, as a dataset of their own: from `first`, as long as
// the key column keeps the value it has there. A report printed over it lays out that group
// alone, with its own pages and totals, while the rows underneath are read once for every
// group in turn. Reading ahead stays the underlying dataset's own affair, switched for the
// whole of its groups by whoever walks them.
class GroupRows : public Dataset {
public:
    // Stands `rows` on `first` to read the key there; `rows` must have that row.
    GroupRows(Dataset &rows, qsizetype first, int keyColumn);

    const QVariant &key() const { return m_key; }
    // The group's row count: known once a move has gone past its last row, found by reading on
    // to the next group otherwise (that row is kept: the next group starts there).
    qsizetype count();

    bool moveTo(qsizetype row) override;
    int columnIndex(const QString &name) override { return m_rows.columnIndex(name); }
    QVariant value(int column) override { return m_rows.value(column); }
    void releaseBefore(qsizetype row) override { m_rows.releaseBefore(m_first + row); }

private:
    Dataset &m_rows;
    qsizetype m_first;
    int m_keyColumn;
    QVariant m_key;
    qsizetype m_current = 0; // the group's row `rows` stands on
    std::optional<qsizetype> m_count;
};

} // namespace korva::reporting
