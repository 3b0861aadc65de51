/*
 * Renders the purchase report in its four layouts over the fixture's March data and checks the
 * printed text, in two ways: straight through an AnaliticoRun, or through the window that owns the
 * filters. Each test changes data, configuration or filters first, then calls its fixture's
 * texto(), which picks the layout and returns the rendered text, and searches that text with
 * regular expressions. Blocks are cut out with trecho and their totals rows matched with
 * linhaTotal, so a figure is tied to the group it belongs to. The run, its filters and the window
 * live as long as one test, so a test that renders several times also checks that nothing is
 * carried over between runs.
 */
#include "AnaliticoFixture.h"
#include "AnaliticoPdf.h"

#include "forms/NumEdit.h"
#include "platform/core/Error.h"
#include "platform/db/Query.h"
#include "platform/reporting/Element.h"
#include "platform/reporting/Picture.h"
#include "platform/ui/ModuleApplication.h"
#include "report/AnaliticoLayouts.h"
#include "report/AnaliticoRun.h"
#include "report/RAnaliticoCompra.h"
#include "report/RadioGroup.h"
#include "support/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korva::test {
namespace {

using report::AnaliticoLayouts;

// Counts non-overlapping matches over the whole text. No multiline option is set here, so a
// pattern using ^ or $ per line must begin with (?m), as the callers' heading patterns do.
int ocorrencias(const QString &text, const QString &pattern) { return int(text.count(QRegularExpression(pattern))); }

// The text from the line matching `from` up to the next line matching `to` (or the end).
QString trecho(const QString &text, const QString &from, const QString &to)
{
    const QRegularExpression start(from, QRegularExpression::MultilineOption);
    const QRegularExpression end(to, QRegularExpression::MultilineOption);
    const auto s = start.match(text);
    // With no start line the result is a null string, in which the totals patterns find nothing.
    if (!s.hasMatch())
        return QString();
    // The search for the end starts behind the start match, so `to` may match the start line as
    // well: from "^Fornecedor:\\s+BRAVO" to "^Fornecedor:" gives one block up to the next heading,
    // not an empty string.
    const auto e = end.match(text, s.capturedEnd());
    // A length of -1 makes mid() return everything up to the end of the text.
    return text.mid(s.capturedStart(), e.hasMatch() ? e.capturedStart() - s.capturedStart() : -1);
}

// ^ and $ hold at each line here, but \s also matches a line break, so a pattern with \s+ between
// two words can still match when they fall on consecutive lines.
bool temLinha(const QString &text, const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::MultilineOption).match(text).hasMatch();
}

// A totals row: symbol, then IPI, ICMS ST, freight, accessory expenses, discount and the total.
QString linhaTotal(const QString &symbol, const QStringList &amounts)
{
    // The optional TOTAL lets one pattern serve both the group footers and the first row of the
    // grand total. Anchoring the symbol to the start of the line keeps item rows out, since they
    // carry their currency in the middle. Escaping is needed for the $ of the symbols and for the
    // dots and parentheses of the amounts.
    QString pattern = QStringLiteral("^\\s*(TOTAL\\s+)?") + QRegularExpression::escape(symbol);
    for (const QString &a : amounts)
        pattern += QStringLiteral("\\s+") + QRegularExpression::escape(a);
    // Nothing but blanks may follow the last amount, so a row with more columns than `amounts`
    // does not match. Foreign rows are therefore asked for with a single amount, their total.
    return pattern + QStringLiteral("\\s*$");
}

// The layouts as the run prints them, without the window.
class AnaliticoLayoutTest : public AnaliticoTest {
protected:
    void SetUp() override
    {
        AnaliticoTest::SetUp();
        analitico = std::make_unique<report::AnaliticoRun>();
        filtros = filtrosMarco();
    }
    // Stores the layout in the shared filters and prints with them, so other settings a test has
    // made, such as `suprimir`, stay in force for later calls.
    QString texto(int quebra)
    {
        filtros.quebra = quebra;
        return relatorioEmTexto(*analitico, filtros);
    }
    // Reads the flag as the last run left it, so texto() has to come first. The element is
    // dereferenced unchecked: `name` must exist in that layout.
    bool visivel(int quebra, const QString &name)
    {
        return analitico->layouts().layout(quebra).findElement(name)->visible;
    }

    std::unique_ptr<report::AnaliticoRun> analitico;
    // One set of filters per test, reset to March in SetUp and changed in place by texto() and by
    // the tests.
    report::ReportFilters filtros;
};

// What the window adds: its filters in the header, its refusals in boxes, and staying usable.
class AnaliticoJanelaTest : public AnaliticoTest {
protected:
    void SetUp() override
    {
        AnaliticoTest::SetUp();
        form = application.createForm<TF_RAnaliticoCompra>();
        form->show();
        filtrarMarco(*form);
    }
    // The layout constants double as item indexes of the window's radio group.
    QString texto(int quebra)
    {
        form->cxRGQuebra()->setItemIndex(quebra);
        // A named object lives until the return expression has been evaluated; an unnamed
        // temporary would be gone before the report starts.
        const auto noBox = MessageBoxAnswer::none();
        return relatorioEmTexto(*form);
    }

    ui::ModuleApplication application;
    // Set in SetUp once the base fixture is ready; the tests use this pointer but do not delete
    // it.
    TF_RAnaliticoCompra *form = nullptr;
};

TEST_P(AnaliticoLayoutTest, GeneralLayoutPrintsHeaderRowsTotalsAndFooter)
{
    const QString t = texto(AnaliticoLayouts::Nenhum);
    EXPECT_TRUE(t.contains("Relatório Analítico de Entradas (Geral)"));
    EXPECT_TRUE(temLinha(t, "^Empresa:\\s+<Todas>$"));
    EXPECT_TRUE(temLinha(t, "^Período:\\s+01/03/2024 a 31/03/2024$"));
    EXPECT_TRUE(temLinha(t, "^Fornecedor:\\s+< Todos >\\s+Material:\\s+< Todos >$"));
    EXPECT_TRUE(temLinha(t, "^Família:\\s+< Todos >\\s+Categoria:\\s+< Todos >\\s+\\* Listando somente categorias "
                            "permitidas para o usuário$"));
    EXPECT_TRUE(temLinha(t, "^Grupo:\\s+< Todos >\\s+Compras:\\s+Estoque e Aplicação Direta\\s+SUP050$"));
    EXPECT_TRUE(
        temLinha(t, "Mod\\.\\s+Esp\\.\\s+Série\\s+N°\\. Nota\\s+Fornecedor\\s+Emissão\\s+Entrada\\s+Usuário\\s+"
                    "Conta\\s+CFOP\\s+Código\\s+Descrição Material\\s+Qtde\\s+Und\\s+Total Item\\s+IPI\\s+ICMS ST\\s+"
                    "Frete\\s+Desp\\. Ac\\.\\s+Desconto\\s+Total$"));
    // Issue date and time differ at each run, so only their shape is checked.
    EXPECT_TRUE(temLinha(t, "^TALVEXON Software\\s+" + user +
                                "\\s+Emissão: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d\\s+Página:\\s+1$"));

    // The discount rule's item: goods 105, total 103; amounts of items in their own formats.
    EXPECT_TRUE(temLinha(
        t, "TINTA ACRILICA\\s+1,000\\s+L\\s+US\\$\\s+105,00\\s+0,00\\s+3,00\\s+0,00\\s+0,00\\s+5,00\\s+103,00$"));
    // Goods of 10 less a discount of 30 give -20. Item rows write a negative with a minus sign,
    // while totals rows put it in parentheses.
    EXPECT_TRUE(temLinha(t, "CHARLIE TINTAS ME.*EUR\\s+10,00\\s+0,00\\s+0,00\\s+0,00\\s+0,00\\s+30,00\\s+-20,00$"));
    // The order of the ordering line: by entry date, then note.
    const qsizetype n2 = t.indexOf("1002"), n6 = t.indexOf("1003"), n9 = t.indexOf("1009");
    EXPECT_LT(t.indexOf("1001"), n2);
    EXPECT_LT(n2, n6);
    EXPECT_LT(n6, n9);
    // The accounts of note 1 (in the server's order), ", "-separated, wrapped in their cell, on
    // both of its rows; note 3 belongs to another company than the session's, so its cell stays
    // empty.
    EXPECT_EQ(ocorrencias(t, "3\\.3\\.90\\.(30\\.07|39\\.01),\\s"), 2);
    EXPECT_EQ(ocorrencias(t, "3\\.3\\.90\\.30\\.07"), 2);
    EXPECT_EQ(ocorrencias(t, "3\\.3\\.90\\.39\\.01"), 2);
    EXPECT_EQ(ocorrencias(t, "4\\.4\\.90\\.52\\.00"), 0);

    // The grand total runs from the TOTAL line to the page footer.
    const QString resumo = trecho(t, "^TOTAL", "^TALVEXON");
    // The charge columns of the national row add up notes of every currency, but its last column
    // counts national notes only. The discount of 39,00 is 4,00 from the first supplier, 5,00 from
    // the US$ paint item and 30,00 from the EUR note; the ICMS ST of 3,00 comes from the US$ item
    // alone.
    EXPECT_TRUE(temLinha(resumo, linhaTotal("R$", {"1,00", "3,00", "2,00", "1,00", "39,00", "48,00"})))
        << resumo.toStdString();
    EXPECT_TRUE(temLinha(resumo, linhaTotal("US$", {"123,00"})));
    EXPECT_TRUE(temLinha(resumo, linhaTotal("EUR", {"27,00"})));
}

TEST_P(AnaliticoLayoutTest, SupplierLayoutGivesOneBlockPerNoteWithItsTotals)
{
    const QString t = texto(AnaliticoLayouts::Fornecedor);
    EXPECT_TRUE(t.contains("Relatório Analítico de Entradas (Fornecedor)"));
    // Notes 1 and 3 of ACME carry the same number, so they make one block; BRAVO's two notes
    // make two; CHARLIE one.
    EXPECT_EQ(ocorrencias(t, "(?m)^Fornecedor:\\s+ACME PECAS LTDA$"), 1);
    EXPECT_EQ(ocorrencias(t, "(?m)^Fornecedor:\\s+BRAVO METAIS SA$"), 2);
    EXPECT_EQ(ocorrencias(t, "(?m)^Fornecedor:\\s+CHARLIE TINTAS ME$"), 1);
    EXPECT_LT(t.indexOf("Fornecedor:     ACME"), t.indexOf("BRAVO METAIS SA"));

    const QString acme = trecho(t, "^Fornecedor:\\s+ACME", "^Fornecedor:\\s+BRAVO");
    EXPECT_TRUE(temLinha(acme, linhaTotal("R$", {"1,00", "0,00", "2,00", "1,00", "4,00", "48,00"})))
        << acme.toStdString();
    EXPECT_TRUE(temLinha(acme, linhaTotal("EUR", {"47,00"})));
    // The symbol is looked for both alone on its line and followed by a digit or an opening
    // parenthesis, so neither an empty US$ row nor a filled one may appear in a block without US$
    // notes.
    EXPECT_FALSE(
        acme.contains(QRegularExpression("^\\s+US\\$\\s*$|^\\s+US\\$\\s+[\\d(]", QRegularExpression::MultilineOption)));

    const QString bravo = trecho(t, "^Fornecedor:\\s+BRAVO", "^Fornecedor:");
    EXPECT_TRUE(temLinha(bravo, linhaTotal("US$", {"123,00"})));
    // A negative foreign total leaves its row out of the block's footer.
    const QString charlie = trecho(t, "^Fornecedor:\\s+CHARLIE", "^TOTAL");
    // The note is in EUR, yet its discount of 30,00 stands in the national row, which prints even
    // with a total of 0,00.
    EXPECT_TRUE(temLinha(charlie, linhaTotal("R$", {"0,00", "0,00", "0,00", "0,00", "30,00", "0,00"})));
    // Only a line starting with the symbol counts: the item row itself still shows EUR further
    // along.
    EXPECT_FALSE(temLinha(charlie, "^\\s+EUR\\s"));
    EXPECT_FALSE(t.contains("(20,00)"));
    // The account cell keeps its height and cuts the second account.
    EXPECT_EQ(ocorrencias(t, "3\\.3\\.90\\.(30\\.07|39\\.01),\\s"), 2);
    // Two matches with the comma and two without requiring it mean that each of the note's two
    // rows shows just one account, the one before the comma.
    EXPECT_EQ(ocorrencias(t, "3\\.3\\.90\\.(30\\.07|39\\.01)"), 2);

    const QString resumo = trecho(t, "^TOTAL", "^TALVEXON");
    EXPECT_TRUE(temLinha(resumo, linhaTotal("US$", {"123,00"})));
    // The grand total still includes the negative amount left out of the last supplier's footer:
    // 47,00 - 20,00 = 27,00.
    EXPECT_TRUE(temLinha(resumo, linhaTotal("EUR", {"27,00"})));
}

// BRAVO's first note carries ACME's last number: the change of supplier still ends ACME's
// block, and the new block's totals start from nothing.
TEST_P(AnaliticoLayoutTest, AChangeOfSupplierBreaksTheNoteBlockAndItsTotalsEvenUnderTheSameNumber)
{
    // The entry date is the first day of the filtered period. This layout orders by supplier name
    // and then entry date, so the new note lands directly behind the first supplier's block, where
    // two equal note numbers meet.
    run(QStringLiteral(
        "insert into korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor,"
        " sequencial_categoria_entrada, id_modelo_documento_efd, codigo_indice, data_entrada, data_emissao, especie,"
        " serie, nota_entrada, usuario, valor_desconto) values"
        " (11, 1, 20, 1, 1, 1, '2024-03-01 00:00:00', '2024-03-01 00:00:00', 'NFE', '1', 1001, 'BIA', 0)"));
    // A single item of 7,00 without charges, so any other figure in the new block's footer would
    // have come from the block before it.
    run(QStringLiteral(
        "insert into korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
        " unidade_entrada, quantidade, valor_unitario_item, codigo_natureza_operacao, aplicacao_direta,"
        " valor_mercadoria) values (13, 11, 101, 'UN', 1, 7, '1102', 0, 7)"));
    const QString t = texto(AnaliticoLayouts::Fornecedor);
    EXPECT_EQ(ocorrencias(t, "(?m)^Fornecedor:\\s+ACME PECAS LTDA$"), 1);
    // Supplier 20 had two blocks; the added note makes a third instead of joining either
    // neighbour.
    EXPECT_EQ(ocorrencias(t, "(?m)^Fornecedor:\\s+BRAVO METAIS SA$"), 3);
    const QString acme = trecho(t, "^Fornecedor:\\s+ACME", "^Fornecedor:\\s+BRAVO");
    EXPECT_TRUE(temLinha(acme, linhaTotal("R$", {"1,00", "0,00", "2,00", "1,00", "4,00", "48,00"})))
        << acme.toStdString();
    EXPECT_TRUE(temLinha(acme, linhaTotal("EUR", {"47,00"})));
    // The added note's user must not show up in the first supplier's block, which would mean that
    // its row was printed there.
    EXPECT_FALSE(acme.contains("BIA"));
    const QString bravo = trecho(t, "^Fornecedor:\\s+BRAVO", "^Fornecedor:");
    EXPECT_TRUE(temLinha(bravo, "1001\\s.*PORCA M6\\s+1,000\\s+UN\\s+R\\$\\s+7,00")) << bravo.toStdString();
    // Had the totals not been reset, the 48,00 of the preceding block would be in here, giving
    // 55,00.
    EXPECT_TRUE(temLinha(bravo, linhaTotal("R$", {"0,00", "0,00", "0,00", "0,00", "0,00", "7,00"})));
    EXPECT_FALSE(bravo.contains("ANA"));
}

TEST_P(AnaliticoLayoutTest, MaterialAndFamilyLayoutsTotalPerGroup)
{
    const QString m = texto(AnaliticoLayouts::Material);
    EXPECT_TRUE(m.contains("Relatório Analítico de Entradas (Material)"));
    const qsizetype parafuso = m.indexOf(QRegularExpression("(?m)^Material:\\s+PARAFUSO M6$"));
    const qsizetype porca = m.indexOf(QRegularExpression("(?m)^Material:\\s+PORCA M6$"));
    const qsizetype tinta = m.indexOf(QRegularExpression("(?m)^Material:\\s+TINTA ACRILICA$"));
    // indexOf returns -1 for a missing heading. Once the first index is known to be non-negative,
    // the two rising comparisons also prove that the other headings were found.
    ASSERT_GE(parafuso, 0);
    EXPECT_LT(parafuso, porca);
    EXPECT_LT(porca, tinta);
    EXPECT_TRUE(temLinha(trecho(m, "^Material:\\s+PARAFUSO", "^Material:"), linhaTotal("US$", {"20,00"})));
    const QString blocoTinta = trecho(m, "^Material:\\s+TINTA", "^TOTAL");
    // The discount joins 5,00 of the US$ item and 30,00 of the EUR item. Neither is a national
    // note, so the national total stays 0,00.
    EXPECT_TRUE(temLinha(blocoTinta, linhaTotal("R$", {"0,00", "3,00", "0,00", "0,00", "35,00", "0,00"})));
    EXPECT_TRUE(temLinha(blocoTinta, linhaTotal("US$", {"103,00"})));
    // The EUR total of this material is -20,00, and a negative foreign total has its row left out
    // here as in the supplier layout.
    EXPECT_FALSE(temLinha(blocoTinta, "^\\s+EUR\\s"));

    const QString f = texto(AnaliticoLayouts::FamiliaGrupo);
    EXPECT_TRUE(f.contains("Relatório Analítico de Entradas (Família/Grupo)"));
    // One header per family, naming the group of its first row; totals per family.
    EXPECT_TRUE(temLinha(f, "^Família:\\s+1 FERRAGENS\\s+Grupo:\\s+1 PARAFUSOS$"));
    EXPECT_TRUE(temLinha(f, "^Família:\\s+2 QUIMICOS\\s+Grupo:\\s+1 TINTAS$"));
    // The nuts' group belongs to family 1 but is not that family's first row, so its name is
    // printed nowhere.
    EXPECT_FALSE(f.contains("PORCAS"));
    const QString ferragens = trecho(f, "^Família:\\s+1", "^Família:");
    // Both groups of the family are summed together: the screws' 20,00 in US$ below stands beside
    // the amounts of the nuts.
    EXPECT_TRUE(temLinha(ferragens, linhaTotal("R$", {"1,00", "0,00", "2,00", "1,00", "4,00", "48,00"})));
    EXPECT_TRUE(temLinha(ferragens, linhaTotal("US$", {"20,00"})));
    EXPECT_TRUE(temLinha(ferragens, linhaTotal("EUR", {"47,00"})));
}

TEST_P(AnaliticoLayoutTest, NegativeTotalsPrintInParentheses)
{
    // Turns the EUR note into a national one. Its total of 10 - 30 = -20 now falls in the national
    // row, which prints a negative where a foreign row would be dropped.
    run("update korva_mat.nota_entrada set codigo_indice = 1 where sequencial_nota_entrada = 6");
    const QString t = texto(AnaliticoLayouts::Fornecedor);
    const QString charlie = trecho(t, "^Fornecedor:\\s+CHARLIE", "^TOTAL");
    EXPECT_TRUE(temLinha(charlie, linhaTotal("R$", {"0,00", "0,00", "0,00", "0,00", "30,00", "(20,00)"})))
        << charlie.toStdString();
}

TEST_P(AnaliticoLayoutTest, AmountsQuantitiesAndCodesOfEverySizePrintWhole)
{
    // Four items of the widest sizes the columns hold, in their own groups and together:
    //   A: note 1 (R$), material 2147483647, quantity and goods at their largest;
    //   B: note 1 (R$), material 101, every charge of another size, total -888.900.000.000,03;
    //   C: note 6 (R$ here), material 200, a discount of the largest size, total negative;
    //   D: note 2 (US$), material 200, goods 123.456.789.012,34.
    run("delete from korva_mat.item_entrada");
    // Makes item C national, so that its negative total is printed rather than left out.
    run("update korva_mat.nota_entrada set codigo_indice = 1 where sequencial_nota_entrada = 6");
    // Nine digits, the widest note number checked below.
    run("update korva_mat.nota_entrada set nota_entrada = 999999999 where sequencial_nota_entrada = 1");
    // The largest signed 32-bit value, for the widest material code.
    run("insert into korva_mat.material (codigo_material, nome, codigo_familia, codigo_grupo, unidade) values"
        " (2147483647, 'PARAFUSO M8', 1, 1, 'UN')");
    // NULL charges and goods are expected to print as 0,00 and to add nothing. A gets only goods,
    // B only charges and a discount, C only a discount and D only foreign goods, so each total can
    // be traced to its item.
    run("insert into korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
        " unidade_entrada, quantidade, valor_unitario_item, codigo_natureza_operacao, aplicacao_direta,"
        " valor_mercadoria, valor_ipi, valor_icms_st, valor_frete, despesas_acessorias, valor_desconto_item,"
        " desconto_nota) values"
        " (1, 1, 2147483647, 'UN', 999999999999.999, 0, '1102', 0, 999999999999.99, NULL, NULL, NULL, NULL, NULL, "
        "NULL),"
        " (2, 1, 101, 'UN', 1, 0, '1556', 0, NULL, 99999999999.99, 9999999999.99, 999999999.99, 99999999.99,"
        " 999999999999.99, NULL),"
        " (3, 6, 200, 'L', 1, 0, '1102', 0, NULL, NULL, NULL, NULL, NULL, 999999999999.99, NULL),"
        " (4, 2, 200, 'L', 1, 0, '2102', 0, 123456789012.34, NULL, NULL, NULL, NULL, NULL, NULL)");

    // IPI, ICMS ST, freight, accessory expenses and discount of B, in column order. A has no
    // charges, so the same five figures stand in the footer of A and B together.
    const QStringList cargasB = {"99.999.999.999,99", "9.999.999.999,99", "999.999.999,99", "99.999.999,99",
                                 "999.999.999.999,99"};
    const QStringList linhaA = {
        "999.999.999.999,999", "UN", "R$", "999.999.999.999,99", "0,00", "0,00", "0,00", "0,00", "0,00",
        "999.999.999.999,99"};
    const QStringList linhaB = QStringList({"0,00"}) + cargasB + QStringList({"-888.900.000.000,03"});
    const QStringList linhaC = {"0,00", "0,00", "0,00", "0,00", "0,00", "999.999.999.999,99", "-999.999.999.999,99"};
    // The four charge columns before the discount.
    const QStringList zeros = {"0,00", "0,00", "0,00", "0,00"};
    // The totals of A and B together, of C alone, and of C and D together.
    const QStringList totaisAB = cargasB + QStringList({"111.099.999.999,96"});
    // D shares a material and a family with C, but it is in US$ and has no charges, so it leaves
    // C's national row unchanged.
    const QStringList totaisC = zeros + QStringList({"999.999.999.999,99", "(999.999.999.999,99)"});
    // The discounts of B and C add up to 1.999.999.999.999,98, one digit wider than any single
    // item's. A's goods and C's discount cancel out, which leaves exactly B's total.
    const QString resumo =
        linhaTotal("R$", QStringList({"99.999.999.999,99", "9.999.999.999,99", "999.999.999,99", "99.999.999,99",
                                      "1.999.999.999.999,98", "(888.900.000.000,03)"}));
    struct Case {
        int quebra;
        QList<QStringList> totaisR; // national rows of the group footers
    };
    // The general layout has no group footers. By supplier and by family A and B fall in one
    // group, by material each has its own, and C's national row is the same in all three.
    const Case cases[] = {
        {AnaliticoLayouts::Nenhum, {}},
        {AnaliticoLayouts::Fornecedor, {totaisAB, totaisC}},
        {AnaliticoLayouts::Material,
         {zeros + QStringList({"0,00", "999.999.999.999,99"}), cargasB + QStringList({"(888.900.000.000,03)"}),
          totaisC}},
        {AnaliticoLayouts::FamiliaGrupo, {totaisAB, totaisC}},
    };
    // Matches the tail of an item row. The row may begin anywhere in the line, but its first
    // amount must start at a blank: B's row begins with 0,00, which would otherwise also match the
    // end of 10,00.
    auto linha = [](const QStringList &amounts) {
        QStringList escaped;
        for (const QString &a : amounts)
            escaped << QRegularExpression::escape(a);
        return QStringLiteral("(^|\\s)") + escaped.join(QStringLiteral("\\s+")) + QStringLiteral("$");
    };
    for (const Case &c : cases) {
        const QString t = texto(c.quebra);
        for (const QStringList &row : {linhaA, linhaB, linhaC})
            EXPECT_TRUE(temLinha(t, linha(row))) << c.quebra << ": " << row.join(' ').toStdString() << "\n"
                                                 << t.toStdString();
        // Without charges or discount, D's goods and total are the same figure.
        EXPECT_TRUE(temLinha(
            t, linha({"US$", "123.456.789.012,34", "0,00", "0,00", "0,00", "0,00", "0,00", "123.456.789.012,34"})))
            << c.quebra;
        EXPECT_TRUE(temLinha(t, "(^|\\s)999999999\\s")) << c.quebra << ": the note's number";
        // In the material layout the material stands in the block heading, so code and name are
        // not looked for side by side in its rows.
        if (c.quebra != AnaliticoLayouts::Material) {
            EXPECT_TRUE(temLinha(t, "\\s2147483647\\s+PARAFUSO M8\\s")) << c.quebra << ": the material's code";
        }
        EXPECT_TRUE(temLinha(trecho(t, "^TOTAL", "^TALVEXON"), resumo)) << c.quebra;
        EXPECT_TRUE(temLinha(trecho(t, "^TOTAL", "^TALVEXON"), linhaTotal("US$", {"123.456.789.012,34"}))) << c.quebra;
        // Footers are searched in the whole text; the grand total above is searched in its own
        // section.
        for (const QStringList &footer : c.totaisR)
            EXPECT_TRUE(temLinha(t, linhaTotal("R$", footer))) << c.quebra << ": " << footer.join(' ').toStdString();
    }
}

TEST_P(AnaliticoLayoutTest, RepeatedValuesAreSuppressedOnlyWhenAsked)
{
    struct Case {
        int quebra;
        bool suprimir;
        const char *pattern;
        int expected;
    };
    // The report has seven item rows from five notes, so the species appears 7 times in full and 5
    // times when repeats are blanked. The user does not restart with the note: 3 appearances
    // become 2.
    const Case cases[] = {
        // General layout: a new note prints its species again; the note's user only on change.
        {AnaliticoLayouts::Nenhum, true, "\\bNFE\\b", 5},
        {AnaliticoLayouts::Nenhum, true, "\\bANA\\b", 2},
        {AnaliticoLayouts::Nenhum, false, "\\bNFE\\b", 7},
        {AnaliticoLayouts::Nenhum, false, "\\bANA\\b", 3},
        // Material layout: nothing restarts at a new note, not even across materials.
        {AnaliticoLayouts::Material, true, "02/03/2024", 3},
        {AnaliticoLayouts::Material, false, "02/03/2024", 4},
    };
    for (const Case &c : cases) {
        // Set before each rendering, because the filters keep the value of the previous case.
        filtros.suprimir = c.suprimir;
        EXPECT_EQ(ocorrencias(texto(c.quebra), c.pattern), c.expected)
            << "layout " << c.quebra << (c.suprimir ? " suppressing " : " printing all ") << c.pattern;
    }
}

TEST_P(AnaliticoLayoutTest, ForeignRowsAndTheRuleFollowTheConfiguredCurrencies)
{
    struct Case {
        const char *config;
        bool first, second;
        const char *rule; // of the general layout's three
    };
    // The codes 2 and 3 print as US$ and EUR; NULL leaves that currency unset. The cases go from
    // two currencies to none on the same run object, so rows shown by an earlier case must also be
    // hidden again.
    const Case cases[] = {
        {"update korva.config_korva set moeda_estrangeira1 = 2, moeda_estrangeira2 = 3", true, true, "ppLine45"},
        {"update korva.config_korva set moeda_estrangeira1 = 2, moeda_estrangeira2 = NULL", true, false, "ppLine44"},
        {"update korva.config_korva set moeda_estrangeira1 = NULL, moeda_estrangeira2 = NULL", false, false,
         "ppLine11"},
    };
    for (const Case &c : cases) {
        run(QString::fromUtf8(c.config));
        const QString resumo = trecho(texto(AnaliticoLayouts::Nenhum), "^TOTAL", "^TALVEXON");
        // The national row does not depend on the configured currencies: charges of foreign notes
        // stay in it even when their own rows are gone.
        EXPECT_TRUE(temLinha(resumo, linhaTotal("R$", {"1,00", "3,00", "2,00", "1,00", "39,00", "48,00"}))) << c.config;
        EXPECT_EQ(temLinha(resumo, "^\\s+US\\$\\s+123,00$"), c.first) << c.config;
        EXPECT_EQ(temLinha(resumo, "^\\s+EUR\\s+27,00$"), c.second) << c.config;
        // Exactly one of the three rules may be visible, the one for two, one or no foreign
        // currencies.
        for (const char *rule : {"ppLine11", "ppLine44", "ppLine45"})
            EXPECT_EQ(visivel(AnaliticoLayouts::Nenhum, rule), QString::fromUtf8(rule) == c.rule) << c.config << rule;
        // Only the general layout was printed, yet the elements of the other layouts must follow
        // the configuration too.
        EXPECT_EQ(visivel(AnaliticoLayouts::Fornecedor, "lblCifraEstrangeira1Forn"), c.first);
        EXPECT_EQ(visivel(AnaliticoLayouts::Material, "calcCifraEstrangeira2Mat1"), c.second);
    }
}

TEST_P(AnaliticoJanelaTest, HeaderCarriesTheChosenFilters)
{
    form->setEmpresaSelecionada(1);
    form->Edit_Fornecedor()->setValue(10);
    // Setting the value from code moves no focus, so the exit handler is called by hand. The
    // header is then expected to show the supplier's name instead of the code.
    form->Edit_FornecedorExit(nullptr);
    form->Edit_Categoria()->setValue(1);
    form->Edit_CategoriaExit(nullptr);
    form->cxRadioGroup1()->setItemIndex(0);
    const QString t = texto(AnaliticoLayouts::Material);
    EXPECT_TRUE(temLinha(t, "^Empresa:\\s+\\( 01\\) Alfa Comercio Ltda$"));
    EXPECT_TRUE(temLinha(t, "^Fornecedor:\\s+ACME PECAS LTDA\\s+Material:\\s+< Todos >$"));
    EXPECT_TRUE(temLinha(t, "Categoria:\\s+COMPRAS GERAIS\\s"));
    EXPECT_TRUE(temLinha(t, "Compras:\\s+Estoque\\s+SUP050$"));
    // Supplier 10 in company 1 and stock only: the first item of note 1 alone.
    EXPECT_TRUE(t.contains("PARAFUSO M6"));
    EXPECT_FALSE(t.contains("PORCA M6"));
}

TEST_P(AnaliticoJanelaTest, RefusalsShowTheirMessageAndChangeNothing)
{
    {
        // The start stays at 1 March, so this end lies one day before it.
        form->AdrockDateTimeEdit2()->setDate(QDate(2024, 2, 29));
        // Each refusal has its own block, so the object that catches its box is gone before the
        // next one is created.
        MessageBoxAnswer answer;
        EXPECT_FALSE(form->gerar_relatorio(TF_RAnaliticoCompra::Destination::PdfFile, "unused.pdf"));
        EXPECT_EQ(answer.text(), "Data inicial não pode ser maior que a final!");
        EXPECT_EQ(answer.icon(), QMessageBox::Warning);
        EXPECT_EQ(answer.caption(), "Relatório Analítico de Entradas");
        // The dates are refused before the report's query is opened.
        EXPECT_FALSE(form->Q_Relatorio().isActive()) << "no query may run";
    }
    {
        // A valid one-day period outside the test data: it passes the date check and is refused
        // only because no row comes back.
        form->AdrockDateTimeEdit1()->setDate(QDate(2025, 1, 1));
        form->AdrockDateTimeEdit2()->setDate(QDate(2025, 1, 1));
        MessageBoxAnswer answer;
        EXPECT_FALSE(form->gerar_relatorio(TF_RAnaliticoCompra::Destination::PdfFile, "unused.pdf"));
        EXPECT_EQ(answer.text(), "Não há dados!");
        EXPECT_EQ(answer.icon(), QMessageBox::Information);
        EXPECT_EQ(answer.buttons(), QStringList({"OK"}));
    }
    EXPECT_TRUE(form->isVisible());
}

TEST_P(AnaliticoLayoutTest, ASecondRunCarriesOnlyItsOwnOrderingLine)
{
    // Leaves the material layout's ordering line in the query, which the supplier run must replace
    // rather than add to.
    texto(AnaliticoLayouts::Material);
    texto(AnaliticoLayouts::Fornecedor);
    const QStringList &sql = analitico->Q_Relatorio().sql();
    EXPECT_EQ(sql.filter(QRegularExpression("^order by", QRegularExpression::CaseInsensitiveOption)).size(), 1);
    EXPECT_EQ(sql.last(), "order by X.Razao_Social, X.data_entrada, X.sequencial_nota_entrada, X.codigo_material");
    // Apart from the last line, the statement must equal the base text kept in QSQL(), so nothing
    // else from the first run remains.
    EXPECT_EQ(sql.mid(0, sql.size() - 1), analitico->QSQL());
}

TEST_P(AnaliticoLayoutTest, RememberingAccountsGivesTheSameReportWithFewerQueries)
{
    // Cuts from the issue time to the end of the line, since the minute may change between the two
    // renderings. The page number behind it goes too. The column heading has no colon and stays.
    auto semHora = [](QString text) { return text.remove(QRegularExpression("Emissão: [^\\n]*")); };
    // With statistics, as a server keeps them, both ways read a note's accounts in its key's order
    // (see ListarContasTest).
    if (!isSqlite())
        run("analyze");
    analitico->lembrarContas = false;
    const QString sem = semHora(texto(AnaliticoLayouts::Nenhum));
    // Has to be read before the second run: the count then is 1, not 8, so the counter covers one
    // run only.
    const int consultasSem = analitico->consultasContas();
    analitico->lembrarContas = true;
    const QString com = semHora(texto(AnaliticoLayouts::Nenhum));
    // Compared as std::string so that a failure prints readable text.
    EXPECT_EQ(com.toStdString(), sem.toStdString());
    EXPECT_EQ(consultasSem, 7) << "one per row";
    EXPECT_EQ(analitico->consultasContas(), 1) << "the five notes in one query";
}

TEST_P(AnaliticoLayoutTest, ALogoThatCannotBeReadLeavesTheImageEmpty)
{
    // Plain text that no image format can decode, stored as the logo of company 1.
    run("update korva_fis.empresa set logotipo = 'not a bitmap' where codigo_empresa = 1");
    const QString t = texto(AnaliticoLayouts::Nenhum);
    EXPECT_TRUE(t.contains("Relatório Analítico de Entradas (Geral)"));
    EXPECT_TRUE(analitico->layouts().ppRel_Principal().find<reporting::Picture>("ppImage1")->image.isNull());
}

TEST_P(AnaliticoJanelaTest, AServerErrorWhilePrintingReachesTheCallerAndTheWindowStaysUsable)
{
    // With this table missing, a query made for the report fails on the server, and the exception
    // has to leave gerar_relatorio instead of ending in a message box.
    run("drop table korva_mat.objeto_custo_item_entrada");
    // Removes itself with whatever was written into it when the test ends.
    QTemporaryDir dir;
    form->cxRGQuebra()->setItemIndex(AnaliticoLayouts::Nenhum);
    EXPECT_THROW(form->gerar_relatorio(TF_RAnaliticoCompra::Destination::PdfFile, dir.filePath("r.pdf")),
                 DatabaseError);
    EXPECT_TRUE(form->isVisible());
    // The next run with the table back works as before.
    run("create table korva_mat.objeto_custo_item_entrada (sequencial_nota_entrada integer, codigo_empenho "
        "varchar(30))");
    // The table comes back empty, so only the presence of the totals is checked, not any account.
    EXPECT_TRUE(texto(AnaliticoLayouts::Nenhum).contains("TOTAL"));
}

// Parameterised tests do not run until their suite is instantiated, so a new fixture in here needs
// a line of its own.
KORVA_INSTANTIATE_ENGINES(AnaliticoLayoutTest);
KORVA_INSTANTIATE_ENGINES(AnaliticoJanelaTest);

} // namespace
} // namespace korva::test
