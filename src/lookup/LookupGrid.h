#pragma once

#include "platform/ui/Guarded.h"

#include <QTableView>
#include <vector>

namespace korva::lookup {

class QueryModel;

// The data grid of a lookup: read-only rows with bold titles that react to a click, a narrow
// row indicator, and the query standing on the row the grid stands on.
class LookupGrid : public ui::Guarded<QTableView> {
    Q_OBJECT

public:
    LookupGrid(const QString &objectName, QWidget *parent);

    // The grid shows `model` (directly or through a proxy given as `shown`).
    void setQueryModel(QueryModel *model, QAbstractItemModel *shown = nullptr);
    QueryModel *queryModel() const { return m_model; }

    // Runs `change` on the query and shows the rows anew, standing on the query's row.
    template <class F>
    void change(F &&change);

    std::vector<int> columnWidths() const;
    // Gives the first columns these widths (as many as both have).
    void setColumnWidths(const std::vector<int> &widths);

    // The query's row behind a row of the grid.
    int sourceRow(int gridRow) const;
    // Puts the query on the row the grid stands on (none: stays where it is).
    void syncQuery();
    // The grid stands on the query's current row.
    void showQueryRow();

signals:
    void titleClicked(int column);
    void gridDoubleClicked();

protected:
    void guardedMouseDoubleClickEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    QueryModel *m_model = nullptr;
};

} // namespace korva::lookup

#include "lookup/QueryModel.h"

namespace korva::lookup {

template <class F>
void LookupGrid::change(F &&change)
{
    const auto shown = qScopeGuard([this] { showQueryRow(); });
    m_model->change(std::forward<F>(change));
}

} // namespace korva::lookup
