#pragma once

#include <QAbstractTableModel>
#include <QScopeGuard>

namespace korva::db {
class Query;
}

namespace korva::lookup {

// A lookup grid's view of a query: one row per row held, one column per field (or per column
// of a layout a subclass gives), titled with the field names. Reading a cell never moves the
// query off its current row. A closed query shows nothing. The query is not owned.
class QueryModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit QueryModel(db::Query &query, QObject *parent = nullptr);

    db::Query &query() const { return *m_query; }

    // Runs `change` on the query and has the views read it anew, also when `change` fails.
    template <class F>
    void change(F &&change)
    {
        beginResetModel();
        const auto done = qScopeGuard([this] { endResetModel(); });
        change(*m_query);
    }

    // The 0-based field a column shows; -1 for none.
    virtual int fieldOf(int column) const;
    // Field name of a column; empty for a column without a field.
    QString fieldName(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    // The display text of a field at a row; the query stays where it stood.
    QString cellText(int row, int field) const;
    // The value of a field at a row (Null for no field); the query stays where it stood.
    QVariant cellValue(int row, int field) const;

private:
    db::Query *m_query;
};

} // namespace korva::lookup
