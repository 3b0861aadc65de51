#pragma once

#include <QAbstractTableModel>
#include <QScopeGuard>

namespace korva::db {
class Query;
}

namespace korva::forms {

// A read-only data grid's view of a query: one row per row held, one column per field, the
// column titles being the field names. A closed query shows nothing. The query is not owned
// and must outlive the model.
class QueryTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit QueryTableModel(db::Query &query, QObject *parent = nullptr);

    db::Query &query() const { return *m_query; }
    // The query must be open.
    QString fieldName(int column) const;

    // Runs `change` on the query and has the views read it anew, also when `change` fails.
    template <class F>
    void change(F &&change)
    {
        beginResetModel();
        const auto done = qScopeGuard([this] { endResetModel(); });
        change(*m_query);
    }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    db::Query *m_query;
};

} // namespace korva::forms
