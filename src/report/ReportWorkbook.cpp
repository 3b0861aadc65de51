/*
 * Writes query rows into a spreadsheet one after another, keeping running sums beside the SUBTOTAL
 * formulas that cover the same rows. linha() compares the group key, totals the old group when it
 * changes, then writes the item row. Rows below the titles get their numbers from proximaLinha(),
 * which starts another sheet when the current one is full and splits the open ranges there. Those
 * ranges (Trecho) are what totais() turns into formulas. concluir() must come last and once,
 * because it ends the open group, writes the summary, sets the widths and saves.
 */
#include "report/ReportWorkbook.h"

#include "platform/db/Query.h"
#include "report/ReportCsv.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace korva::report {

namespace {

constexpr qsizetype kLarguraMaxima = 60;
constexpr int kUltimaLinha = 1'048'575; // the last row a sheet has

// The fields whose change starts a group with a header and totals, and the header's text.
struct Agrupamento {
    QStringList chave;
    QString (*cabecalho)(db::Query &);
};

QString campo(db::Query &q, const char *nome) { return q.fieldByName(QLatin1String(nome)).asString(); }

const Agrupamento &agrupamento(int quebra)
{
    // The position in this array is the value of quebra, so the order matters and quebra must be 0
    // to 3. The last entry has no key, which is how the class recognises a layout without groups.
    static const Agrupamento agrupamentos[] = {
        {{"CODIGO_FORNECEDOR", "NUMERO_NOTA"},
         [](db::Query &q) { return QStringLiteral("Fornecedor: ") + campo(q, "RAZAO_SOCIAL"); }},
        {{"MATERIAL"}, [](db::Query &q) { return QStringLiteral("Material: ") + campo(q, "MATERIAL"); }},
        {{"FAMILIA"},
         [](db::Query &q) {
             return QStringLiteral("Família: %1 %2   Grupo: %3 %4")
                 .arg(campo(q, "CODIGO_FAMILIA"), campo(q, "FAMILIA"), campo(q, "CODIGO_GRUPO"), campo(q, "GRUPO"));
         }},
        {{}, nullptr},
    };
    return agrupamentos[quebra];
}

QString letras(int coluna)
{
    // Column letters count without a zero digit, hence the n - 1. Column 25 gives Z; column 26
    // starts as n = 27, yields A, goes on with n = 1, yields A again and ends as AA.
    QString nome;
    for (int n = coluna + 1; n > 0; n = (n - 1) / 26)
        nome.prepend(QChar(u'A' + (n - 1) % 26));
    return nome;
}

} // namespace

QString ReportWorkbook::nomeDaFolha(int quebra, int numero)
{
    const QString titulo = AnaliticoLayouts::titulo(quebra);
    // The name is the text inside the title's last parentheses, so the title has to end with the
    // closing one. A slash is not allowed in a sheet name and becomes a hyphen.
    const qsizetype abre = titulo.lastIndexOf(u'(');
    const QString nome = titulo.mid(abre + 1, titulo.size() - abre - 2).replace(u'/', u'-');
    return numero == 1 ? nome : QStringLiteral("%1 (%2)").arg(nome).arg(numero);
}

ReportWorkbook::ReportWorkbook(const QString &arquivo, int quebra, const QStringList &cabecalho, QList<Currency> moedas)
    : m_livro(arquivo, forms::XlsxWorkbook::Writing::Alongside), m_cabecalho(cabecalho), m_quebra(quebra),
      m_colunas(AnaliticoLayouts::colunas(quebra)), m_moedas(std::move(moedas)),
      m_chaveCampos(agrupamento(quebra).chave)
{
    // Columns from here on are one per currency; the sums and widths are sized after they are
    // added, so one column number serves for all of these lists.
    m_primeiraMoeda = int(m_colunas.size());
    for (const Currency &moeda : std::as_const(m_moedas))
        m_colunas.append({QStringLiteral("Total %1").arg(moeda.simbolo).trimmed(), moeda.campo, Tipo::Valor});
    m_somasGrupo.assign(size_t(m_colunas.size()), 0);
    m_somasTotal.assign(size_t(m_colunas.size()), 0);
    m_larguras.assign(size_t(m_colunas.size()), 0);
    for (int c = 0; c < int(m_colunas.size()); ++c) {
        const AnaliticoLayouts::Coluna &coluna = m_colunas[c];
        largura(c, coluna.titulo.size());
        if (coluna.tipo == Tipo::Cifra)
            m_colunaCifra = c;
        if (coluna.campo == QLatin1String("TOTAL"))
            m_colunaTotal = c;
        static const QStringList somados = {"VALOR_IPI", "VALOR_ICMS_ST", "VALOR_FRETE", "DESPESAS_ACESSORIAS",
                                            "DESCONTO"};
        if (somados.contains(coluna.campo) || c >= m_primeiraMoeda)
            m_somadas.push_back(c);
    }

    using F = forms::XlsxWorkbook::Format;
    m_f.titulo = m_livro.addFormat(F{{}, true, 14, false});
    m_f.titulos = m_livro.addFormat(F{{}, true, 0, true});
    m_f.grupo = m_livro.addFormat(F{{}, true, 0, false});
    m_f.total = m_livro.addFormat(F{QStringLiteral("#,##0.00;(#,##0.00)"), true, 0, false});
    m_f.totalRotulo = m_livro.addFormat(F{{}, true, 0, false});
    m_f.valor = m_livro.addFormat(F{QStringLiteral("#,##0.00;-#,##0.00"), false, 0, false});
    m_f.quantidade = m_livro.addFormat(F{QStringLiteral("#,##0.000;-#,##0.000"), false, 0, false});
    m_f.data = m_livro.addFormat(F{QStringLiteral("dd/mm/yyyy"), false, 0, false});
    m_f.codigo = m_livro.addFormat(F{QStringLiteral("0"), false, 0, false});
    novaFolha();
}

void ReportWorkbook::novaFolha()
{
    m_nomes.push_back(nomeDaFolha(m_quebra, int(m_folhas.size()) + 1));
    m_folha = m_livro.addWorksheet(m_nomes.back());
    m_folhas.push_back(m_folha);
    m_linha = 0;
    m_livro.writeText(m_folha, m_linha++, 0, AnaliticoLayouts::titulo(m_quebra), m_f.titulo);
    for (const QString &linha : std::as_const(m_cabecalho))
        m_livro.writeText(m_folha, m_linha++, 0, linha);
    ++m_linha;
    m_titulos = m_linha++;
    for (int c = 0; c < int(m_colunas.size()); ++c)
        m_livro.writeText(m_folha, m_titulos, c, m_colunas[c].titulo, m_f.titulos);
    // A range closed before any data row then ends above its start, and intervalos() drops it.
    m_ultimaEscrita = m_titulos;
    // Rows go out as they are written: whatever names the titles' row is set while it is the
    // last one. The filter reaches every row the sheet may have below.
    m_livro.freezeRowsAbove(m_folha, m_titulos + 1);
    m_livro.setAutoFilter(m_folha, m_titulos, kUltimaLinha, int(m_colunas.size()) - 1);
    m_livro.setLandscapePrint(m_folha, m_titulos);
    m_trechosTotal.push_back({m_folha, m_linha, -1});
}

int ReportWorkbook::proximaLinha()
{
    if (m_linha >= linhasPorFolha) {
        // The ranges open now go on in the new sheet.
        const bool grupo = m_grupoAberto;
        if (grupo)
            fecharTrecho(m_trechosGrupo);
        fecharTrecho(m_trechosTotal);
        novaFolha();
        if (grupo)
            m_trechosGrupo.push_back({m_folha, m_linha, -1});
    }
    m_ultimaEscrita = m_linha;
    return m_linha++;
}

void ReportWorkbook::fecharTrecho(std::vector<Trecho> &trechos) const
{
    // A last row of -1 marks an open range, and only the newest can be open, so closing twice
    // changes nothing.
    if (!trechos.empty() && trechos.back().ultima < 0)
        trechos.back().ultima = m_ultimaEscrita;
}

void ReportWorkbook::largura(int coluna, qsizetype caracteres)
{
    // Widths only grow, up to 60 characters, so one long text cannot stretch its column without
    // limit.
    qsizetype &atual = m_larguras[size_t(coluna)];
    atual = std::max(atual, std::min(caracteres, kLarguraMaxima));
}

QString ReportWorkbook::intervalos(int coluna, const std::vector<Trecho> &trechos) const
{
    // Ranges on the sheet in use go without a sheet name, so totais() takes its row before calling
    // this: a new sheet changes which ranges need one. Rows count from 0 here and from 1 in a
    // reference: column 2, rows 6 to 9 gives C7:C10, or 'Fornecedor'!C7:C10 from the next sheet.
    QStringList partes;
    for (const Trecho &t : trechos) {
        if (t.ultima < t.primeira)
            continue;
        QString folha;
        if (t.folha != m_folha) {
            const QString nome =
                m_nomes[size_t(std::find(m_folhas.begin(), m_folhas.end(), t.folha) - m_folhas.begin())];
            folha = QLatin1Char('\'') + QString(nome).replace(u'\'', QLatin1String("''")) + QLatin1String("'!");
        }
        partes << folha + letras(coluna) + QString::number(t.primeira + 1) + QLatin1Char(':') + letras(coluna) +
                      QString::number(t.ultima + 1);
    }
    return partes.join(u',');
}

void ReportWorkbook::abrirGrupo(db::Query &relatorio)
{
    const QString texto = agrupamento(m_quebra).cabecalho(relatorio);
    m_livro.writeText(m_folha, proximaLinha(), 0, texto, m_f.grupo);
    m_trechosGrupo = {{m_folha, m_linha, -1}};
    m_grupoAberto = true;
    std::fill(m_somasGrupo.begin(), m_somasGrupo.end(), 0.0);
}

void ReportWorkbook::linha(db::Query &relatorio, const QString &contas)
{
    if (m_indices.empty()) {
        for (const AnaliticoLayouts::Coluna &coluna : std::as_const(m_colunas))
            m_indices.push_back(coluna.tipo == Tipo::Contas ? -1 : relatorio.fieldByName(coluna.campo).index());
        for (const QString &nome : std::as_const(m_chaveCampos))
            m_indicesChave.push_back(relatorio.fieldByName(nome).index());
    }
    if (!m_chaveCampos.isEmpty()) {
        QStringList chave;
        for (int indice : m_indicesChave)
            chave << relatorio.field(indice).asString();
        // The whole key is compared, so with supplier 10 a change from note 1 to note 2 starts a
        // new group. A key that comes back later opens another group, so one block per key needs
        // rows sorted by it.
        if (!m_grupoAberto || chave != m_chave) {
            if (m_grupoAberto) {
                // The range ends before the totals take their rows, and the totals are written
                // before abrirGrupo() clears the sums and ranges they use.
                fecharTrecho(m_trechosGrupo);
                totais(m_trechosGrupo, m_somasGrupo, QString(), true);
            }
            abrirGrupo(relatorio);
            m_chave = chave;
        }
    }
    // This may move to a new sheet, so it runs before m_folha is used below.
    const int row = proximaLinha();
    if (!m_chaveCampos.isEmpty())
        m_livro.setRowLevel(m_folha, row, 1);
    for (int c = 0; c < int(m_colunas.size()); ++c) {
        const Tipo tipo = m_colunas[c].tipo;
        if (tipo == Tipo::Contas) {
            m_livro.writeText(m_folha, row, c, contas);
            largura(c, contas.size());
            continue;
        }
        const db::Field field = relatorio.field(m_indices[size_t(c)]);
        if (field.isNull())
            continue;
        switch (tipo) {
        case Tipo::Data:
            m_livro.writeNumber(m_folha, row, c, forms::XlsxWorkbook::serial(field.asDateTime().date()), m_f.data);
            largura(c, 10);
            break;
        case Tipo::Quantidade:
        case Tipo::Valor: {
            const double value = field.asFloat();
            // A currency's own total is in its column; the others' stay empty.
            if (c >= m_primeiraMoeda && value == 0)
                break;
            m_livro.writeNumber(m_folha, row, c, value, tipo == Tipo::Valor ? m_f.valor : m_f.quantidade);
            m_somasGrupo[size_t(c)] += value;
            m_somasTotal[size_t(c)] += value;
            // The printed digits with their thousands separators.
            const qsizetype digitos = QString::number(std::abs(value), 'f', 0).size();
            // Room for a sign, the separators, the point and three decimals: 1234567 has 7 digits,
            // plus 2 separators, plus 5 makes 14, as in -1,234,567.000.
            largura(c, digitos + (digitos - 1) / 3 + 5);
            break;
        }
        case Tipo::Codigo:
            if (const std::optional<qint64> numero = ReportCsv::codigo(field)) {
                m_livro.writeNumber(m_folha, row, c, double(*numero), m_f.codigo);
                largura(c, QString::number(*numero).size());
                break;
            }
            [[fallthrough]];
        default: {
            const QString texto = field.asString();
            m_livro.writeText(m_folha, row, c, texto);
            largura(c, texto.size());
        }
        }
    }
}

void ReportWorkbook::totais(const std::vector<Trecho> &trechos, const std::vector<double> &somas, const QString &rotulo,
                            bool estrangeirasZeradas)
{
    // Function 9 sums, and SUBTOTAL leaves out cells that are SUBTOTALs themselves, so the summary
    // can span group totals in the same columns without counting them twice.
    const auto subtotal = [&](int linha, int coluna, int origem, int formato) {
        m_livro.writeFormula(m_folha, linha, coluna, QStringLiteral("=SUBTOTAL(9,%1)").arg(intervalos(origem, trechos)),
                             somas[size_t(origem)], formato);
    };
    for (int m = 0; m < int(m_moedas.size()); ++m) {
        const int origem = m_primeiraMoeda + m;
        // A foreign total that is not above zero leaves its line out, as on paper.
        if (m > 0 && estrangeirasZeradas && !(somas[size_t(origem)] > 0))
            continue;
        const int linha = proximaLinha();
        if (m == 0 && !rotulo.isEmpty())
            m_livro.writeText(m_folha, linha, 0, rotulo, m_f.totalRotulo);
        if (m_colunaCifra >= 0)
            m_livro.writeText(m_folha, linha, m_colunaCifra, m_moedas[m].simbolo, m_f.totalRotulo);
        // Taxes and charges are totalled once, on the national currency's line; the sum of a
        // currency's own column goes to the TOTAL column of its line.
        if (m == 0) {
            for (int c : m_somadas) {
                if (c < m_primeiraMoeda)
                    subtotal(linha, c, c, m_f.total);
            }
        }
        subtotal(linha, m_colunaTotal, origem, m_f.total);
    }
}

void ReportWorkbook::concluir()
{
    if (m_grupoAberto) {
        fecharTrecho(m_trechosGrupo);
        totais(m_trechosGrupo, m_somasGrupo, QString(), true);
    }
    // Closed before the summary takes its rows, so that its formulas do not reach over themselves.
    fecharTrecho(m_trechosTotal);
    proximaLinha(); // a blank line before the summary
    // The general layout shows every configured currency in its summary; the grouped ones,
    // as in their groups, only those above zero.
    totais(m_trechosTotal, m_somasTotal, QStringLiteral("TOTAL"), !m_chaveCampos.isEmpty());
    // Widths are known only after the last row; a column gets the same width on all sheets, at
    // most 62 with the margin of 2.
    for (int folha : m_folhas) {
        for (int c = 0; c < int(m_colunas.size()); ++c)
            m_livro.setColumnWidth(folha, c, double(m_larguras[size_t(c)]) + 2);
    }
    m_livro.save();
}

} // namespace korva::report
