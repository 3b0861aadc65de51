#include "errors/InconsistenciaGridModel.h"

#include "platform/db/Query.h"

InconsistenciaGridModel::InconsistenciaGridModel(korva::db::Query &query, QObject *parent)
    : QueryTableModel(query, parent)
{
}

const std::vector<InconsistenciaGridModel::Column> &InconsistenciaGridModel::columns()
{
    static const std::vector<Column> list{
        {QStringLiteral("cxGrid1DBTableView1CODIGO_EMPRESA"), QStringLiteral("Empresa"),
         QStringLiteral("CODIGO_EMPRESA"), 76},
        {QStringLiteral("cxGrid1DBTableView1DATA"), QStringLiteral("Data"), QStringLiteral("DATA"), 74},
        {QStringLiteral("cxGrid1DBTableView1CHAVE"), QStringLiteral("Chave"), QStringLiteral("CHAVE"), 69},
        {QStringLiteral("cxGrid1DBTableView1ESPECIE"), QStringLiteral("Espécie"), QStringLiteral("ESPECIE"), 126},
        {QStringLiteral("cxGrid1DBTableView1DOCUMENTO"), QStringLiteral("Documento"),
         QStringLiteral("DOCUMENTO"), 146},
        {QStringLiteral("cxGrid1DBTableView1DESCRICAO"), QStringLiteral("Descrição"),
         QStringLiteral("DESCRICAO"), 0},
    };
    return list;
}

int InconsistenciaGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns().size());
}

QVariant InconsistenciaGridModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || !query().isActive())
        return {};
    query().moveTo(index.row());
    return query().fieldByName(columns()[size_t(index.column())].field).displayText();
}

QVariant InconsistenciaGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QueryTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return columns()[size_t(section)].caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}
