// The report run through QODBC prints what the native PostgreSQL driver prints: the same
// database read both ways, every layout written to PDF, page by page.

#include "AnaliticoFixture.h"
#include "AnaliticoPdf.h"

#include "report/AnaliticoLayouts.h"
#include "report/AnaliticoRun.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace korva::test {
namespace {

using report::AnaliticoLayouts;

class AnaliticoOdbcPdfTest : public AnaliticoTest {
protected:
    // The pages of every layout's PDF on the session "Data_Base" holds now; the issue time,
    // which moves between runs, left out.
    static QStringList paginas()
    {
        report::ReportFilters filtros = filtrosMarco();
        QStringList pages;
        for (const int quebra : {AnaliticoLayouts::Fornecedor, AnaliticoLayouts::Material,
                                 AnaliticoLayouts::FamiliaGrupo, AnaliticoLayouts::Nenhum}) {
            filtros.quebra = quebra;
            report::AnaliticoRun run;
            pages << relatorioEmTexto(run, filtros)
                         .remove(QRegularExpression(QStringLiteral("Emissão: [^\\n]*")))
                         .split(QLatin1Char('\f'));
        }
        return pages;
    }
};

TEST_P(AnaliticoOdbcPdfTest, EveryLayoutPrintsTheSamePagesAsOnTheNativeDriver)
{
    const QStringList nativas = paginas();
    ASSERT_GT(nativas.size(), 4);
    ASSERT_TRUE(nativas.front().contains(QStringLiteral("ACME PECAS LTDA")));

    auto odbc = db::Session::open(odbcAddress(server), server.adminUser, server.adminPassword);
    database->setHandle(odbc.get());
    ASSERT_EQ(database->handle()->driver(), db::Driver::Odbc);
    // The company is the session's own, as on the native session of the fixture.
    odbc->exec(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;"));
    const QStringList viaOdbc = paginas();
    database->setHandle(nullptr);

    ASSERT_EQ(viaOdbc.size(), nativas.size());
    for (qsizetype i = 0; i < nativas.size(); ++i)
        EXPECT_EQ(viaOdbc[i].toStdString(), nativas[i].toStdString()) << "page " << i;
}

INSTANTIATE_TEST_SUITE_P(Engines, AnaliticoOdbcPdfTest, ::testing::Values(Engine::PostgreSQL),
                         [](const auto &info) { return engineName(info.param); });

} // namespace
} // namespace korva::test
