// The account text of each printed row when listar_contas reads the accounts of many notes in
// one query: the same text as one query per row gives, with as many queries as the chunks of
// notes imply.

#include "AnaliticoFixture.h"
#include "AnaliticoPdf.h"

#include "platform/db/Query.h"
#include "platform/ui/ModuleApplication.h"
#include "report/AnaliticoLayouts.h"
#include "report/AnaliticoRun.h"
#include "report/RAnaliticoCompra.h"
#include "report/RadioGroup.h"
#include "support/MessageBoxes.h"

#include <QDateEdit>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace korva::test {
namespace {

using report::AnaliticoLayouts;

// Notes 101 to 130 of company 1 in March: note k has k % 3 + 1 items over the three materials
// (so the material ordering meets a note again after others) and no account (k % 3 = 0), one,
// or three inserted out of their order. With the fixture's five, 35 notes are listed.
constexpr int kNotasListadas = 35;

class ListarContasTest : public AnaliticoTest {
protected:
    void SetUp() override
    {
        AnaliticoTest::SetUp();
        const char *notas =
            "insert into korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor,"
            " sequencial_categoria_entrada, id_modelo_documento_efd, codigo_indice, data_entrada, data_emissao, "
            "especie,"
            " serie, nota_entrada, usuario, valor_desconto)"
            " with recursive n(k) as (select 101 union all select k + 1 from n where k < 130)"
            " select k, 1, 10 + 10 * (k % 3), 1, 1, 1, %1, %1, 'NFE', '1', 2000 + k, 'ANA', 0 from n";
        const char *itens =
            "insert into korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
            " unidade_entrada, quantidade, valor_unitario_item, codigo_natureza_operacao, aplicacao_direta,"
            " valor_mercadoria)"
            " with recursive n(k) as (select 101 union all select k + 1 from n where k < 130),"
            " m(j, material) as (select 0, 200 union all select 1, 100 union all select 2, 101)"
            " select 10 * k + j, k, material, 'UN', 1, 1, '1102', 0, 1 from n, m where j <= k % 3";
        const QString sqliteDate = QStringLiteral("'2024-03-05 00:00:00'");
        const QString pgDate = QStringLiteral("timestamp '2024-03-05 00:00:00'");
        native(QString::fromUtf8(notas).arg(sqliteDate).toUtf8().constData(),
               QString::fromUtf8(notas).arg(pgDate).toUtf8().constData());
        run(QString::fromUtf8(itens));
        run(QStringLiteral("insert into korva_mat.objeto_custo_item_entrada (sequencial_nota_entrada, codigo_empenho)"
                           " with recursive n(k) as (select 101 union all select k + 1 from n where k < 130),"
                           " c(ordem, prefixo) as (select 0, '9.' union all select 1, '1.' union all select 2, '5.')"
                           " select k, prefixo || k from n, c where (k % 3 = 1 and ordem = 0) or k % 3 = 2"
                           " order by k, ordem"));
        // A server keeps statistics of its tables; without them PostgreSQL may read the accounts of
        // many notes by a hash and hand each note's accounts back in another order than the key's
        // index gives for one note (neither statement has an ordering).
        if (!isSqlite())
            run(QStringLiteral("analyze"));
        form = application.createForm<TF_RAnaliticoCompra>();
        filtrarMarco(*form);
    }

    // The report's text without its printing time.
    QString texto(int quebra)
    {
        form->cxRGQuebra()->setItemIndex(quebra);
        const auto noBox = MessageBoxAnswer::none();
        return relatorioEmTexto(*form).remove(QRegularExpression("Emissão: [^\\n]*"));
    }

    // The account text of every row of `q` in turn, with the note's key.
    QStringList contasPorLinha(db::Query &q)
    {
        QStringList textos;
        for (q.first(); !q.eof(); q.next())
            textos << q.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asString() + ": " + form->listar_contas();
        return textos;
    }

    ui::ModuleApplication application;
    TF_RAnaliticoCompra *form = nullptr;
};

TEST_P(ListarContasTest, EachRowHasTheTextOfOneQueryPerNoteWithAQueryPerChunkOfNotes)
{
    form->run().lembrarContas = false;
    const QString porLinha[] = {texto(AnaliticoLayouts::Nenhum), texto(AnaliticoLayouts::Material)};
    EXPECT_EQ(form->run().consultasContas(), 67) << "one per row of the material layout";

    form->run().lembrarContas = true;
    const struct {
        int quebra;
        int chunk;
        int consultas;
    } cases[] = {
        {AnaliticoLayouts::Nenhum, 1, kNotasListadas},
        {AnaliticoLayouts::Nenhum, 0, kNotasListadas}, // taken as 1
        {AnaliticoLayouts::Nenhum, 7, 5},
        {AnaliticoLayouts::Nenhum, 34, 2},
        {AnaliticoLayouts::Nenhum, korva::report::AnaliticoRun::kNotasPorConsulta, 1},
        // Notes met again after others are known already and not asked for again.
        {AnaliticoLayouts::Material, 1, kNotasListadas},
        {AnaliticoLayouts::Material, 2, 18},
        {AnaliticoLayouts::Material, 34, 2},
        {AnaliticoLayouts::Material, korva::report::AnaliticoRun::kNotasPorConsulta, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.quebra << ", " << c.chunk << " notes per query");
        form->run().notasPorConsulta = c.chunk;
        const QString t = texto(c.quebra);
        EXPECT_EQ(t.toStdString(), porLinha[c.quebra == AnaliticoLayouts::Nenhum ? 0 : 1].toStdString());
        EXPECT_EQ(form->run().consultasContas(), c.consultas);
    }
}

TEST_P(ListarContasTest, OnlyTheRowsAlreadyReadAreLookedAt)
{
    // 600 more notes, each with one account: more rows than a query reads when it opens.
    native("insert into korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor,"
           " sequencial_categoria_entrada, codigo_indice, data_entrada)"
           " with recursive n(k) as (select 1001 union all select k + 1 from n where k < 1600)"
           " select k, 1, 10, 1, 1, '2024-05-01 00:00:00' from n",
           "insert into korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor,"
           " sequencial_categoria_entrada, codigo_indice, data_entrada)"
           " select k, 1, 10, 1, 1, timestamp '2024-05-01 00:00:00' from generate_series(1001, 1600) k");
    run(QStringLiteral("insert into korva_mat.objeto_custo_item_entrada (sequencial_nota_entrada, codigo_empenho)"
                       " select sequencial_nota_entrada, 'C' || sequencial_nota_entrada from korva_mat.nota_entrada"
                       " where sequencial_nota_entrada > 1000"));
    db::Query &q = form->Q_Relatorio();
    q.setSql({"select sequencial_nota_entrada from korva_mat.nota_entrada order by sequencial_nota_entrada"});

    form->run().lembrarContas = false;
    q.open();
    const QStringList porLinha = contasPorLinha(q);
    ASSERT_EQ(porLinha.size(), 640);
    EXPECT_EQ(porLinha[0], "1: 3.3.90.30.07, 3.3.90.39.01");
    EXPECT_EQ(porLinha[2], "3: ") << "a note of another company";
    EXPECT_EQ(porLinha[639], "1600: C1600");
    EXPECT_EQ(porLinha[11], "102: ");
    EXPECT_EQ(porLinha[12], "103: 9.103");
    // Three accounts in the order the server gives them: the key's, or the order they went in.
    EXPECT_TRUE(porLinha[10] == "101: 1.101, 5.101, 9.101" || porLinha[10] == "101: 9.101, 1.101, 5.101")
        << porLinha[10].toStdString();
    q.close();

    form->run().lembrarContas = true;
    const int antes = form->run().consultasContas();
    q.open();
    const qsizetype lidas = q.heldRowCount();
    ASSERT_LT(lidas, 640);
    form->listar_contas();
    EXPECT_EQ(q.heldRowCount(), isSqlite() ? lidas : 640)
        << "SQLite reads no row for it; PostgreSQL reads the rest before it runs anything else";
    EXPECT_EQ(q.recNo(), 0);
    EXPECT_EQ(contasPorLinha(q), porLinha);
    // SQLite: the notes of the rows read at first, then the rest. PostgreSQL: asking the session's
    // company before the first look had the rest read, so one query takes every note.
    EXPECT_EQ(form->run().consultasContas() - antes, isSqlite() ? 2 : 1);
}

TEST_P(ListarContasTest, PastTheNotesItRemembersARunForgetsThemAndReadsThemAgain)
{
    // Every note twice, the second time after all the others; each walk a run of its own.
    struct Walk {
        QStringList textos;
        int consultas = 0;
    };
    auto walk = [](bool lembrar, int lembradas) {
        report::AnaliticoRun run;
        run.lembrarContas = lembrar;
        run.notasPorConsulta = 7;
        run.notasLembradas = lembradas;
        db::Query &q = run.Q_Relatorio();
        q.setSql(
            {"select sequencial_nota_entrada from (select sequencial_nota_entrada, 0 as volta"
             " from korva_mat.nota_entrada union all select sequencial_nota_entrada, 1 from korva_mat.nota_entrada)"
             " order by volta, sequencial_nota_entrada"});
        Walk w;
        for (q.open(); !q.eof(); q.next()) {
            w.textos << q.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asString() + ": " + run.listar_contas();
            EXPECT_LE(run.notasLembradasAgora(), lembradas);
        }
        w.consultas = run.consultasContas();
        return w;
    };
    const Walk porLinha = walk(false, report::AnaliticoRun::kNotasLembradas);
    ASSERT_EQ(porLinha.textos.size(), 80);
    const Walk todas = walk(true, report::AnaliticoRun::kNotasLembradas);
    EXPECT_EQ(todas.textos, porLinha.textos);
    EXPECT_EQ(todas.consultas, (40 + 6) / 7) << "the second time every note is known";
    for (int lembradas : {10, 3}) { // 3: a query reads no more notes than are remembered
        SCOPED_TRACE(lembradas);
        const Walk poucas = walk(true, lembradas);
        EXPECT_EQ(poucas.textos, porLinha.textos);
        EXPECT_GT(poucas.consultas, todas.consultas) << "notes forgotten are read again";
    }

    // The report itself, with the notes of the material layout met again after others.
    form->run().notasLembradas = 2;
    const QString lembrando2 = texto(AnaliticoLayouts::Material);
    form->run().lembrarContas = false;
    EXPECT_EQ(lembrando2.toStdString(), texto(AnaliticoLayouts::Material).toStdString());
}

KORVA_INSTANTIATE_ENGINES(ListarContasTest);

} // namespace
} // namespace korva::test
