/*
 * Keeps two positions in step: the row the table view stands on and the row its query stands on. A
 * move in the grid reaches currentChanged, which has syncQuery move the query; a change of the
 * query ends in showQueryRow, which moves the grid. Both translate row numbers when a proxy model
 * lies between the view and the query model. setQueryModel has to run before either, since they
 * use the model without checking it.
 */
#include "lookup/LookupGrid.h"

#include "platform/db/Query.h"

#include <QAbstractProxyModel>
#include <QHeaderView>
#include <algorithm>

namespace korva::lookup {

LookupGrid::LookupGrid(const QString &objectName, QWidget *parent) : Guarded<QTableView>(parent)
{
    setObjectName(objectName);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    setTabKeyNavigation(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setMouseTracking(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(12);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            ui::ModuleApplication::guard(this, [this](int section) { emit titleClicked(section); }));
}

// m_model is set before setModel, so a change of the current row during the switch already finds
// the new query. With a proxy, the view shows `shown` while m_model still leads to the query.
void LookupGrid::setQueryModel(QueryModel *model, QAbstractItemModel *shown)
{
    m_model = model;
    setModel(shown ? shown : model);
}

// Undoes the sorting or filtering of one proxy layer: if the proxy leaves out the first two query
// rows, grid row 0 gives 2.
int LookupGrid::sourceRow(int gridRow) const
{
    if (auto *proxy = qobject_cast<QAbstractProxyModel *>(model()))
        return proxy->mapToSource(proxy->index(gridRow, 0)).row();
    return gridRow;
}

void LookupGrid::syncQuery()
{
    db::Query &query = m_model->query();
    if (query.isActive() && currentIndex().isValid())
        query.moveTo(sourceRow(currentIndex().row()));
}

void LookupGrid::showQueryRow()
{
    const db::Query &query = m_model->query();
    if (!query.isActive() || query.recNo() < 0)
        return;
    // The record number is used as the model's row, so it counts from 0. A row that the proxy
    // filters out maps to an invalid index, and the grid then falls back to its first row.
    QModelIndex target = m_model->index(int(query.recNo()), 0);
    if (auto *proxy = qobject_cast<QAbstractProxyModel *>(model()))
        target = proxy->mapFromSource(target);
    if (!target.isValid())
        target = model()->index(0, 0);
    // Keeps the column the user was in, but steps right past hidden ones: with column 0 hidden, a
    // fresh grid starts in column 1. The search stops at the last column.
    int column = currentIndex().isValid() ? currentIndex().column() : 0;
    while (column < model()->columnCount() - 1 && isColumnHidden(column))
        ++column;
    setCurrentIndex(model()->index(target.row(), column));
}

// The view finishes with the event before the signal goes out, so a listener that accepts the
// dialog runs last.
void LookupGrid::guardedMouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    emit gridDoubleClicked();
}

// One entry per column in model order, 0 for a hidden one; without columns the list is empty.
std::vector<int> LookupGrid::columnWidths() const
{
    std::vector<int> widths;
    for (int column = 0; column < horizontalHeader()->count(); ++column)
        widths.push_back(columnWidth(column));
    return widths;
}

void LookupGrid::setColumnWidths(const std::vector<int> &widths)
{
    const int count = std::min(horizontalHeader()->count(), int(widths.size()));
    for (int column = 0; column < count; ++column)
        if (widths[size_t(column)] > 0) // a hidden column tells no width
            setColumnWidth(column, widths[size_t(column)]);
}

void LookupGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    ui::ModuleApplication::dispatchFor(this, [this] { syncQuery(); });
}

} // namespace korva::lookup
