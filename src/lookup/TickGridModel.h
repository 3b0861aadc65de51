#pragma once

#include "lookup/QueryModel.h"

#include <array>

namespace korva::lookup {

// The table view of the multi-select lookup: eleven columns bound to fields by name at each
// use — the tick column (the SEL field: 1 ticked, 0 not), nine data columns and the hidden
// active flag — with the rows whose flag is not "1" in red while the active filter is on.
// Ticks change only the query's local cache.
class TickGridModel : public QueryModel {
    Q_OBJECT

public:
    static constexpr int kColumns = 11;
    static constexpr int kTickColumn = 0;
    static constexpr int kActiveColumn = 10;

    explicit TickGridModel(db::Query &query, QObject *parent = nullptr);

    // Unbinds every column.
    void clearBindings();
    // Binds a column to a field by its name (found without regard to case when the query opens).
    void bind(int column, const QString &fieldName);
    void setTicking(bool on) { m_ticking = on; }
    void setActiveFilter(bool on) { m_activeFilter = on; }
    void setTickHeaderEmpty(bool on) { m_tickHeaderEmpty = on; }

    // Sets SEL of the query's current row and posts it to the cache.
    void tickCurrent(qint64 value);
    // Has the views read every cell anew.
    void refresh();

    int fieldOf(int column) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::array<QString, kColumns> m_bound;
    bool m_ticking = false;
    bool m_activeFilter = false;
    bool m_tickHeaderEmpty = false;
};

} // namespace korva::lookup
