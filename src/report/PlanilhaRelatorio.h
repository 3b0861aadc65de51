#pragma once

#include "forms/XlsxWorkbook.h"
#include "report/AnaliticoLayouts.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace korva::db {
class Query;
}

namespace korva::report {

// The report as a workbook (Office Open XML), written row by row as the rows come:
// - one sheet named after the layout; at the top the title and the lines of the page header
//   (company, period, every filter, the purchase kind, the user, the time of emission);
// - the column titles (the group's fields first, AnaliticoLayouts::colunas, then one "Total"
//   column per configured currency), the rows above them frozen and a filter on them;
// - one row per item with every cell filled: amounts and quantities as numbers in the printed
//   formats, dates as dates, codes as numbers where they are digits, the currency symbol in a
//   column of its own;
// - in a grouped layout each group (the supplier layout's note block, the material, the family)
//   is an outline level: its header row above its rows, its totals below them as on paper, each
//   a SUBTOTAL over the group's rows that also carries its value;
// - the summary's totals last, SUBTOTALs over every row.
// Printed landscape, fitted to the page's width, the titles on every page.
class PlanilhaRelatorio {
public:
    struct Moeda {
        QString simbolo;
        QString campo; // V_MOEDA_NACIONAL, V_MOEDA_ESTRANGEIRA1, V_MOEDA_ESTRANGEIRA2
    };

    // `moedas`: the national currency first, then the configured foreign ones.
    PlanilhaRelatorio(const QString &arquivo, int quebra, const QStringList &cabecalho, QList<Moeda> moedas);

    // The current row of `relatorio`; `contas` is its note's account text.
    void linha(db::Query &relatorio, const QString &contas);
    // Closes the last group, writes the summary and puts the file in place.
    void concluir();

    // The sheet's name: the layout's, as its title gives it ("Fornecedor", "Família-Grupo").
    static QString nomeDaFolha(int quebra);

private:
    using Tipo = AnaliticoLayouts::Coluna::Tipo;

    void abrirGrupo(db::Query &relatorio);
    // The totals of the rows from `primeira` to the last written, with their values `somas`;
    // `rotulo` in the first column of the first line (the summary's "TOTAL").
    void totais(int primeira, const std::vector<double> &somas, const QString &rotulo, bool estrangeirasZeradas);
    void largura(int coluna, qsizetype caracteres);
    QString celula(int coluna, int linha) const;

    forms::XlsxWorkbook m_livro;
    int m_folha = 0;
    int m_quebra;
    QList<AnaliticoLayouts::Coluna> m_colunas;
    QList<Moeda> m_moedas;
    std::vector<int> m_indices;     // each column's field in the query; -1 for the accounts
    std::vector<int> m_somadas;     // the columns whose totals are printed: taxes, charges, currencies
    int m_colunaCifra = -1;
    int m_colunaTotal = -1;
    int m_primeiraMoeda = -1;       // the first per-currency column
    QStringList m_chaveCampos;      // the fields whose change starts a group
    QStringList m_chave;            // their values in the group open now
    bool m_grupoAberto = false;
    int m_linha = 0;                // the next row to write
    int m_titulos = 0;              // the row of the column titles
    int m_inicioGrupo = 0;
    std::vector<double> m_somasGrupo;
    std::vector<double> m_somasTotal;
    std::vector<qsizetype> m_larguras;
    struct Formatos {
        int titulo, titulos, grupo, total, totalRotulo, valor, quantidade, data, codigo;
    } m_f {};
};

} // namespace korva::report
