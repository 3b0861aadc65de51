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
class ReportWorkbook {
public:
    struct Currency {
        QString simbolo;
        QString campo; // V_MOEDA_NACIONAL, V_MOEDA_ESTRANGEIRA1, V_MOEDA_ESTRANGEIRA2
    };

    // `moedas`: the national currency first, then the configured foreign ones.
    ReportWorkbook(const QString &arquivo, int quebra, const QStringList &cabecalho, QList<Currency> moedas);

    // The current row of `relatorio`; `contas` is its note's account text.
    void linha(db::Query &relatorio, const QString &contas);
    // Closes the last group, writes the summary and puts the file in place.
    void concluir();

    // The sheet's name: the layout's, as its title gives it ("Fornecedor", "Família-Grupo");
    // the sheets that follow a full one take its name and their number ("Fornecedor (2)").
    static QString nomeDaFolha(int quebra, int numero = 1);

    // Rows a sheet takes (a workbook's sheet has 1,048,576); past them the report goes on in a
    // new sheet with the same header and titles, and the totals reach over both.
    static constexpr int kLinhasPorFolha = 1'048'576;
    int linhasPorFolha = kLinhasPorFolha;

private:
    using Tipo = AnaliticoLayouts::Coluna::Tipo;

    // Rows of one sheet, a block of the totals' ranges.
    struct Trecho {
        int folha;
        int primeira;
        int ultima;
    };

    // The row to write next, in a new sheet when the one in use is full.
    int proximaLinha();
    void novaFolha();
    void abrirGrupo(db::Query &relatorio);
    // The totals of the rows of `trechos`, with their values `somas`; `rotulo` in the first
    // column of the first line (the summary's "TOTAL").
    void totais(const std::vector<Trecho> &trechos, const std::vector<double> &somas, const QString &rotulo,
                bool estrangeirasZeradas);
    // `trechos` ended at the row written last.
    void fecharTrecho(std::vector<Trecho> &trechos) const;
    void largura(int coluna, qsizetype caracteres);
    QString intervalos(int coluna, const std::vector<Trecho> &trechos) const;

    forms::XlsxWorkbook m_livro;
    QStringList m_cabecalho;
    std::vector<int> m_folhas;    // the workbook's sheets, in order
    std::vector<QString> m_nomes; // and their names
    int m_folha = 0;
    int m_quebra;
    QList<AnaliticoLayouts::Coluna> m_colunas;
    QList<Currency> m_moedas;
    std::vector<int> m_indices; // each column's field in the query; -1 for the accounts
    std::vector<int> m_somadas; // the columns whose totals are printed: taxes, charges, currencies
    int m_colunaCifra = -1;
    int m_colunaTotal = -1;
    int m_primeiraMoeda = -1;        // the first per-currency column
    QStringList m_chaveCampos;       // the fields whose change starts a group
    std::vector<int> m_indicesChave; // and their places in the query
    QStringList m_chave;             // their values in the group open now
    bool m_grupoAberto = false;
    int m_linha = 0;          // the next row to write in the sheet in use
    int m_titulos = 0;        // the row of the column titles
    int m_ultimaEscrita = -1; // the row written last in the sheet in use
    std::vector<Trecho> m_trechosGrupo;
    std::vector<Trecho> m_trechosTotal;
    std::vector<double> m_somasGrupo;
    std::vector<double> m_somasTotal;
    std::vector<qsizetype> m_larguras;
    struct Formatos {
        int titulo, titulos, grupo, total, totalRotulo, valor, quantidade, data, codigo;
    } m_f{};
};

} // namespace korva::report
