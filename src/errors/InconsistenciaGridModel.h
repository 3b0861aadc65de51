#pragma once

#include "forms/QueryTableModel.h"

#include <QString>
#include <vector>

// The grid's view of the inconsistencies: a fixed set of columns, each showing one field of the
// query under its own caption, whatever else the query selects.
class InconsistenciaGridModel : public korva::forms::QueryTableModel {
    Q_OBJECT

public:
    struct Column {
        QString name; // the column's component name
        QString caption;
        QString field;
        int width; // pixels; 0 keeps the grid's default
        Qt::Alignment alignment;
    };

    explicit InconsistenciaGridModel(korva::db::Query &query, QObject *parent = nullptr);

    static const std::vector<Column> &columns();

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};
