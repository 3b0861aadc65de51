// The outline of the grouped layouts' PDF files: one entry per supplier, material or family
// with its groups beneath, each pointing at the page where it starts; the general layout has
// none. The preview's list of the same entries is tested with the preview (PreviewOutlineTest).

#include "AnaliticoFixture.h"

#include "report/AnaliticoLayouts.h"
#include "report/AnaliticoRun.h"
#include "support/PdfOutline.h"
#include "support/PdfTools.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korva::test {
namespace {

using report::AnaliticoLayouts;

// The hand-worked fixture and three long notes of company 1 in R$, one per supplier and per
// material, each longer than a page: CHARLIE's note 11 of PARAFUSO M6 (family 1, group 1) on
// 05/03, ACME's note 12 of PORCA M6 (family 1, group 2) on 06/03 and BRAVO's note 13 of TINTA
// ACRILICA (family 2, group 1) on 07/03.
class AnaliticoOutlineTest : public AnaliticoTest {
protected:
    static constexpr int kItensPorNota = 45;

    void SetUp() override
    {
        AnaliticoTest::SetUp();
        run(QStringLiteral(
            "insert into korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor,"
            " sequencial_categoria_entrada, id_modelo_documento_efd, codigo_indice, data_entrada, data_emissao, "
            "especie,"
            " serie, nota_entrada, usuario, valor_desconto) values"
            " (11, 1, 30, 1, 1, 1, '2024-03-05 00:00:00', '2024-03-05 00:00:00', 'NFE', '1', 2011, 'ANA', 0),"
            " (12, 1, 10, 1, 1, 1, '2024-03-06 00:00:00', '2024-03-06 00:00:00', 'NFE', '1', 2012, 'ANA', 0),"
            " (13, 1, 20, 1, 1, 1, '2024-03-07 00:00:00', '2024-03-07 00:00:00', 'NFE', '1', 2013, 'BIA', 0)"));
        QStringList itens;
        int sequencial = 100;
        for (const auto &[nota, material, unidade] : {std::tuple(11, 100, "UN"), {12, 101, "UN"}, {13, 200, "L"}})
            for (int i = 1; i <= kItensPorNota; ++i)
                itens << QStringLiteral("(%1, %2, %3, '%4', 1, %5, '1102', 0, %5, NULL, NULL, NULL, NULL, NULL, NULL)")
                             .arg(++sequencial)
                             .arg(nota)
                             .arg(material)
                             .arg(QString::fromLatin1(unidade))
                             .arg(i);
        run(QStringLiteral(
                "insert into korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada,"
                " codigo_material, unidade_entrada, quantidade, valor_unitario_item, codigo_natureza_operacao,"
                " aplicacao_direta, valor_mercadoria, valor_ipi, valor_icms_st, valor_frete,"
                " despesas_acessorias, valor_desconto_item, desconto_nota) values ") +
            itens.join(QStringLiteral(", ")));
        filtros = filtrosMarco();
        ASSERT_TRUE(dir.isValid());
    }

    // The layout written to a PDF file by the run, without the window.
    QString pdf(int quebra)
    {
        filtros.quebra = quebra;
        const QString file = dir.filePath(QStringLiteral("quebra%1.pdf").arg(quebra));
        EXPECT_TRUE(analitico.executar(
            filtros, report::Destination::PdfFile,
            [](const QString &text, ui::MessageIcon) { ADD_FAILURE() << "refused: " << text.toStdString(); }, file));
        return file;
    }

    report::ReportFilters filtros;
    report::AnaliticoRun analitico;
    QTemporaryDir dir;
};

// Each entry is listed once, in the layout's order, beneath its family when it is a group, and
// points at the first page whose text holds its header (a group of a family, which prints
// none, its first row).
TEST_P(AnaliticoOutlineTest, GroupedLayoutsListEveryGroupAtTheFirstPageOfItsHeader)
{
    struct Entrada {
        int level;
        const char *title;
        const char *header; // the line, on the group's first page
    };
    const struct {
        int quebra;
        std::vector<Entrada> entradas;
    } cases[] = {
        {AnaliticoLayouts::Fornecedor,
         {{0, "10 - ACME PECAS LTDA", "^Fornecedor:\\s+ACME PECAS LTDA$"},
          {0, "20 - BRAVO METAIS SA", "^Fornecedor:\\s+BRAVO METAIS SA$"},
          {0, "30 - CHARLIE TINTAS ME", "^Fornecedor:\\s+CHARLIE TINTAS ME$"}}},
        {AnaliticoLayouts::Material,
         {{0, "100 - PARAFUSO M6", "^Material:\\s+PARAFUSO M6$"},
          {0, "101 - PORCA M6", "^Material:\\s+PORCA M6$"},
          {0, "200 - TINTA ACRILICA", "^Material:\\s+TINTA ACRILICA$"}}},
        {AnaliticoLayouts::FamiliaGrupo,
         {{0, "1 - FERRAGENS", "^Família:\\s+1\\s+FERRAGENS\\s+Grupo:"},
          {1, "1 - PARAFUSOS", "\\s100\\s+PARAFUSO M6\\s"},
          {1, "2 - PORCAS", "\\s101\\s+PORCA M6\\s"},
          {0, "2 - QUIMICOS", "^Família:\\s+2\\s+QUIMICOS\\s+Grupo:"},
          {1, "1 - TINTAS", "\\s200\\s+TINTA ACRILICA\\s"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.quebra);
        const QString file = pdf(c.quebra);
        const std::vector<PdfOutlineEntry> outline = pdfOutline(file);
        const QStringList pages = pdfPageTexts(file);
        ASSERT_GE(pages.size(), 4) << "the groups span pages";
        QStringList expected;
        QSet<int> first;
        for (const Entrada &e : c.entradas) {
            const QRegularExpression header(QString::fromUtf8(e.header), QRegularExpression::MultilineOption);
            qsizetype page = 0;
            while (page < pages.size() && !pages[page].contains(header))
                ++page;
            expected << QStringLiteral("%1 %2 %3").arg(e.level).arg(page + 1).arg(QString::fromUtf8(e.title));
            first.insert(int(page));
        }
        EXPECT_EQ(outlineLines(outline).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
        EXPECT_GE(first.size(), 2) << "the groups start on several pages";
    }
}

TEST_P(AnaliticoOutlineTest, TheGeneralLayoutHasNoOutline)
{
    const QString file = pdf(AnaliticoLayouts::Nenhum);
    EXPECT_TRUE(pdfOutline(file).empty());
    QFile bytes(file);
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    EXPECT_FALSE(bytes.readAll().contains("/Outlines"));
}

KORVA_INSTANTIATE_ENGINES(AnaliticoOutlineTest);

} // namespace
} // namespace korva::test
