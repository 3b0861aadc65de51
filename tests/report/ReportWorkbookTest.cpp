// The report as a workbook on the hand-worked fixture: several currencies, a negative total, an
// index without a currency, a group without a name, in every layout, and a report that fills
// more than one sheet.
#include "AnaliticoFixture.h"

#include "platform/db/Session.h"
#include "report/AnaliticoLayouts.h"
#include "report/AnaliticoRun.h"
#include "report/ReportWorkbook.h"
#include "support/WorkbookFacts.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace korva::test {
namespace {

class ReportWorkbookTest : public AnaliticoTest {
protected:
    // The workbook of `quebra`, as an outside reader reads it (workbookFacts).
    QJsonObject planilha(int quebra, int linhasPorFolha = report::ReportWorkbook::kLinhasPorFolha)
    {
        report::ReportFilters filtros = filtrosMarco();
        filtros.quebra = quebra;
        report::AnaliticoRun run;
        run.linhasPorFolha = linhasPorFolha;
        const QString file = dir.filePath(QStringLiteral("r%1.xlsx").arg(quebra));
        EXPECT_TRUE(run.executar(
            filtros, report::Destination::XlsxFile,
            [](const QString &text, ui::MessageIcon) { ADD_FAILURE() << text.toStdString(); }, file));
        return workbookFacts(file, dir.path());
    }
    static void expectTotals(const QJsonObject &facts)
    {
        EXPECT_EQ(facts.value("mismatches").toArray().size(), 0)
            << QJsonDocument(facts.value("mismatches").toArray()).toJson().toStdString();
        // R$: items 1 and 2; US$: 3 and 4; EUR: 5 and 6, whose -20 counts; index 99 in none.
        const QJsonObject summary = facts.value("summary").toObject();
        EXPECT_EQ(summary.toVariantMap(), (QVariantMap{{"R$", 48.0}, {"US$", 123.0}, {"EUR", 27.0}}));
        EXPECT_EQ(facts.value("items").toInt(), 7);
    }

    QTemporaryDir dir;
};

TEST_P(ReportWorkbookTest, EveryLayoutHasItsRowsGroupsAndTotals)
{
    const struct {
        int quebra;
        const char *sheet;
        int groups; // header rows: note blocks, materials, families; none without grouping
    } layouts[] = {
        // Notes 1 and 3 share supplier and number: one block, as on paper.
        {report::AnaliticoLayouts::Fornecedor, "Fornecedor", 4},
        {report::AnaliticoLayouts::Material, "Material", 3},
        {report::AnaliticoLayouts::FamiliaGrupo, "Família-Grupo", -1},
        {report::AnaliticoLayouts::Nenhum, "Geral", 0},
    };
    for (const auto &l : layouts) {
        SCOPED_TRACE(l.sheet);
        const QJsonObject facts = planilha(l.quebra);
        if (l.quebra == report::AnaliticoLayouts::Fornecedor) {
            // A national line for each of the 4 blocks; a foreign line only where its total is
            // above zero: not for CHARLIE's -20 in EUR.
            EXPECT_EQ(facts.value("footers").toObject().toVariantMap(),
                      (QVariantMap{{"R$", 4}, {"US$", 1}, {"EUR", 1}}));
        }
        EXPECT_EQ(facts.value("sheets").toVariant().toStringList(), QStringList{QString::fromUtf8(l.sheet)});
        if (l.groups >= 0) {
            EXPECT_EQ(facts.value("groups").toInt(), l.groups);
        } else {
            EXPECT_GT(facts.value("groups").toInt(), 0);
        }
        expectTotals(facts);
    }
}

// A group whose name is empty (a supplier saved without one) is still a group: its header, rows
// and totals in the workbook, and a file of its own, named by its code, when the report is
// written a file per supplier.
TEST_P(ReportWorkbookTest, AGroupWithoutANameKeepsItsRowsItsTotalsAndItsOwnFile)
{
    run(QStringLiteral("update korva_mat.fornecedor set razao_social = '' where codigo_fornecedor = 30"));
    const QJsonObject facts = planilha(report::AnaliticoLayouts::Fornecedor);
    EXPECT_EQ(facts.value("groups").toInt(), 4);
    expectTotals(facts);

    report::ReportFilters filtros = filtrosMarco();
    filtros.quebra = report::AnaliticoLayouts::Fornecedor;
    report::AnaliticoRun analitico;
    QStringList files;
    ASSERT_TRUE(analitico.executarPorGrupo(
        filtros, report::Destination::PdfFile,
        [](const QString &text, ui::MessageIcon) { ADD_FAILURE() << text.toStdString(); }, dir.path(),
        [&](const report::FilesPerGroup::File &arquivo) {
            files << QFileInfo(arquivo.caminho).fileName();
            EXPECT_TRUE(QFileInfo(arquivo.caminho).isFile()) << "told once in place";
        }));
    files.sort();
    EXPECT_EQ(files, QStringList({"10 - ACME PECAS LTDA.pdf", "20 - BRAVO METAIS SA.pdf", "30.pdf"}));
}

// A sheet that is full goes on in the next, under the same header and titles, and the totals of
// a group cut by the sheet's end and of the whole report reach over both.
TEST_P(ReportWorkbookTest, AReportLongerThanASheetGoesOnInTheNextWithTheTotalsOverBoth)
{
    const QJsonObject facts = planilha(report::AnaliticoLayouts::Fornecedor, 20);
    const QStringList sheets = facts.value("sheets").toVariant().toStringList();
    ASSERT_GE(sheets.size(), 3);
    EXPECT_EQ(sheets.mid(0, 3), QStringList({"Fornecedor", "Fornecedor (2)", "Fornecedor (3)"}));
    EXPECT_EQ(facts.value("groups").toInt(), 4);
    expectTotals(facts);
}

KORVA_INSTANTIATE_ENGINES(ReportWorkbookTest);

} // namespace
} // namespace korva::test
