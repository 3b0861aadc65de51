#pragma once

#include "platform/core/Error.h"
#include "platform/reporting/Dataset.h"

#include <QStringList>
#include <QVariantList>
#include <vector>

namespace korva::test {

// Rows held in memory for engine tests that need no database: integers as qlonglong, amounts
// as double, null as an invalid QVariant, as a query gives them. Columns are found without
// regard to case; an unknown one is a DatabaseError naming it, as a query reports it.
class MemoryDataset : public reporting::Dataset {
public:
    explicit MemoryDataset(QStringList columns, std::vector<QVariantList> rows = {})
        : columns(std::move(columns)), rows(std::move(rows))
    {}

    QStringList columns;
    std::vector<QVariantList> rows;

    // The row the engine stands on.
    qsizetype current() const { return m_row; }
    // A cell by column name, to change the rows between tests' steps.
    QVariant &at(qsizetype row, const QString &column) { return rows[size_t(row)][columnIndex(column)]; }

    bool moveTo(qsizetype row) override
    {
        if (row < 0 || row >= qsizetype(rows.size()))
            return false;
        m_row = row;
        return true;
    }

    int columnIndex(const QString &name) override
    {
        for (qsizetype i = 0; i < columns.size(); ++i)
            if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    }

    QVariant value(int column) override { return rows[size_t(m_row)].at(column); }

private:
    qsizetype m_row = 0;
};

} // namespace korva::test
