/*
 * Turns the rows of an open query into grid cells through one static column list, which supplies
 * caption, field name, alignment and width. Column numbers are positions in that list, while row
 * numbers are positions in the query, whose current record moves as cells are read.
 */
#include "errors/InconsistenciaGridModel.h"

#include "platform/db/Query.h"

InconsistenciaGridModel::InconsistenciaGridModel(korva::db::Query &query, QObject *parent)
    : QueryTableModel(query, parent)
{}

const std::vector<InconsistenciaGridModel::Column> &InconsistenciaGridModel::columns()
{
    // Numbers line up on the right, as grids show them.
    const Qt::Alignment number = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment text = Qt::AlignLeft | Qt::AlignVCenter;
    // Built at the first call and kept for the program's life, so callers may hold the reference.
    // The order is the grid's order; the window ties its footer to column 0, CODIGO_EMPRESA.
    static const std::vector<Column> list{
        {QStringLiteral("cxGrid1DBTableView1CODIGO_EMPRESA"), QStringLiteral("Empresa"),
         QStringLiteral("CODIGO_EMPRESA"), 76, number},
        {QStringLiteral("cxGrid1DBTableView1DATA"), QStringLiteral("Data"), QStringLiteral("DATA"), 74, text},
        {QStringLiteral("cxGrid1DBTableView1CHAVE"), QStringLiteral("Chave"), QStringLiteral("CHAVE"), 69, number},
        {QStringLiteral("cxGrid1DBTableView1ESPECIE"), QStringLiteral("Espécie"), QStringLiteral("ESPECIE"), 126, text},
        {QStringLiteral("cxGrid1DBTableView1DOCUMENTO"), QStringLiteral("Documento"), QStringLiteral("DOCUMENTO"), 146,
         text},
        {QStringLiteral("cxGrid1DBTableView1DESCRICAO"), QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), 0,
         text},
    };
    return list;
}

int InconsistenciaGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns().size());
}

QVariant InconsistenciaGridModel::data(const QModelIndex &index, int role) const
{
    // A closed query yields blank cells instead of a field lookup.
    if (!index.isValid() || !query().isActive())
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(columns()[size_t(index.column())].alignment);
    if (role != Qt::DisplayRole)
        return {};
    // The record must be current before its field is read, so painting a cell moves the shared
    // query, although this method is const.
    query().moveTo(index.row());
    return query().fieldByName(columns()[size_t(index.column())].field).displayText();
}

QVariant InconsistenciaGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The range check guards the list lookups below.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QueryTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return columns()[size_t(section)].caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}
