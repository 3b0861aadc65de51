#pragma once

#include "forms/QueryDataset.h"
#include "platform/reporting/Report.h"

#include <QImage>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace korva::db {
class Query;
}

namespace korva::report {

// The four printed layouts of the analytical goods-received report, all fed by the report
// query: by supplier, by material, by family and group, and without grouping. The report run
// writes their captions, visibilities and suppression switches; while a layout prints, its
// handlers fetch the company logo, the account text of each row and hide foreign totals that
// are not above zero.
class AnaliticoLayouts {
public:
    // The layouts' order is the grouping's item: 0 supplier, 1 material, 2 family/group, 3 none.
    enum Quebra { Fornecedor = 0, Material = 1, FamiliaGrupo = 2, Nenhum = 3 };

    struct Callbacks {
        // The cost accounts of the note of the current row.
        std::function<QString()> listarContas;
        // The current company's logo, if it has one that can be read.
        std::function<std::optional<QImage>()> logotipo;
    };

    // Names of the currency components of one layout: footer (grouped layouts only) and
    // summary sets, each national, foreign 1, foreign 2; and the summary's three rules.
    struct Currencies {
        QStringList footerCaptions;
        QStringList footerTotals;
        QStringList summaryCaptions;
        QStringList summaryTotals;
        QStringList rules;
    };

    // One column of a layout as a table gives it (a workbook, a CSV file): its title ("Moeda" for
    // the currency symbol, which prints without one), the query's field (empty for the note's
    // accounts) and what kind of value it holds. colunas() gives first the fields that head the
    // layout's groups (the supplier, the material, the family and group: on paper in the group's
    // header, in a table on every row, so that a row sorted or filtered still says whose it is),
    // then the layout's columns in their order.
    struct Coluna {
        enum class Tipo { Texto, Codigo, Data, Quantidade, Valor, Cifra, Contas };
        QString titulo;
        QString campo;
        Tipo tipo;
    };

    // Names of the header's value labels and logo of one layout.
    struct Header {
        QString empresa, periodo, fornecedor, familia, grupo, material, categoria, compras, logo, titulo;
    };

    AnaliticoLayouts(db::Query &relatorio, Callbacks callbacks);
    ~AnaliticoLayouts();
    AnaliticoLayouts(const AnaliticoLayouts &) = delete;
    AnaliticoLayouts &operator=(const AnaliticoLayouts &) = delete;

    reporting::Report &ppRel_Fornecedor() { return *m_layouts[Fornecedor]; }
    reporting::Report &ppRel_Material() { return *m_layouts[Material]; }
    reporting::Report &ppRel_FamiliaGrupo() { return *m_layouts[FamiliaGrupo]; }
    reporting::Report &ppRel_Principal() { return *m_layouts[Nenhum]; }
    reporting::Report &layout(int quebra) { return *m_layouts.at(size_t(quebra)); }

    static const Currencies &moedas(int quebra);
    static const Header &cabecalho(int quebra);
    // The note fields under the repeated-value switch.
    static QStringList camposNota(int quebra);
    static QList<Coluna> colunas(int quebra);
    static QString titulo(int quebra);

    // Gives the switch to every field of the list in the layout.
    void suprimir_repetidos(int quebra, bool suprimir);

    // Start handlers: the layout's logo.
    void ppRel_PrincipalBeforePrint(reporting::Report &report);
    void ppRel_FornecedorBeforePrint(reporting::Report &report);

private:
    std::unique_ptr<reporting::Report> build(int quebra);
    // The band handlers of the grouped layouts: a foreign row shows only when its total is
    // above zero.
    void ocultarEstrangeiras(reporting::Report &report, const reporting::PrintContext &context,
                             const QStringList &captions, const QStringList &totals);

    forms::QueryDataset m_dataset; // the report query, read by every layout
    Callbacks m_callbacks;
    std::array<std::unique_ptr<reporting::Report>, 4> m_layouts;
};

} // namespace korva::report
