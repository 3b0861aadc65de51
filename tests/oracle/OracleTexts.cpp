#include "OracleTexts.h"

#include "data/DataSql.h"
#include "errors/ErrosSql.h"
#include "lookup/ClauseMarkers.h"
#include "lookup/LookupDialog.h"
#include "lookup/PesquisaGlobal5Report.h"
#include "lookup/Predicate.h"
#include "lookup/SearchArea.h"
#include "platform/db/Query.h"
#include "report/AnaliticoSql.h"

#include <QStringList>

namespace korva::test {
namespace {

QString text(const QStringList &lines)
{
    db::Query query;
    query.setSql(lines);
    return query.text();
}

// A wrapped lookup after each search the search area can put in and an order by a title.
void addSearches(std::vector<OracleText> &texts, const QString &name, const QStringList &wrapped)
{
    texts.push_back({name, text(wrapped)});
    const struct {
        lookup::LetterCase letterCase;
        const char *name;
    } cases[] = {{lookup::LetterCase::Upper, "upper"},
                 {lookup::LetterCase::Lower, "lower"},
                 {lookup::LetterCase::Identical, "identical"}};
    const QStringList operators = lookup::SearchArea::standardOperators();
    for (qsizetype i = 0; i < operators.size(); ++i) {
        for (const auto &c : cases) {
            db::Query query;
            query.setSql(wrapped);
            lookup::replaceWhereLine(query, lookup::searchLine(QStringLiteral("Código"), operators[i],
                                                               QStringLiteral("O'Brien 1"), c.letterCase));
            lookup::replaceOrderByLine(query, QStringLiteral("Descrição"));
            texts.push_back({name + QStringLiteral("-where%1-%2").arg(i).arg(QLatin1String(c.name)), query.text()});
        }
    }
}

} // namespace

std::vector<OracleText> moduleOracleTexts()
{
    namespace rs = report::sql;
    namespace ds = data::sql;
    namespace es = errors::sql;
    std::vector<OracleText> texts;
    for (int quebra = 0; quebra < 4; ++quebra)
        texts.push_back({QStringLiteral("QSQL-order%1").arg(quebra), text(rs::relatorio() << rs::ordenacao(quebra))});
    texts.push_back({QStringLiteral("qryCifras"), text(rs::cifras())});
    texts.push_back({QStringLiteral("Q_ContasRelatorio"), text(rs::contasRelatorio())});
    texts.push_back({QStringLiteral("contasRelatorioNotas-1"), text(rs::contasRelatorioNotas(1))});
    texts.push_back({QStringLiteral("contasRelatorioNotas-3"), text(rs::contasRelatorioNotas(3))});
    texts.push_back({QStringLiteral("Q_Empresa"), text(rs::empresas())});
    texts.push_back({QStringLiteral("permissaoCategoria"), text(rs::permissaoCategoria())});

    const std::pair<const char *, QStringList> lookups[] = {
        {"pesquisaFornecedor", rs::pesquisaFornecedor()}, {"pesquisaFamilia", rs::pesquisaFamilia()},
        {"pesquisaGrupo", rs::pesquisaGrupo()},           {"pesquisaMaterial", rs::pesquisaMaterial()},
        {"pesquisaCategoria", rs::pesquisaCategoria()},   {"pesquisaMoeda", {rs::pesquisaMoeda()}},
    };
    for (const auto &[name, lines] : lookups)
        texts.push_back({QLatin1String(name), text(lines)});
    // The lookup windows wrap a statement of one line; the currency's is the one the module has.
    addSearches(texts, QStringLiteral("wrappedSelect-pesquisaMoeda"),
                lookup::LookupDialog::wrappedSelect(rs::pesquisaMoeda()));
    addSearches(texts, QStringLiteral("baseLines-pesquisaMoeda"),
                TF_PesquisaGlobal5Report::baseLines(rs::pesquisaMoeda()));

    texts.push_back({QStringLiteral("setRole"), ds::setRole(QStringLiteral("SENHA1"))});
    texts.push_back({QStringLiteral("setNlsParameters"), ds::setNlsParameters()});
    texts.push_back({QStringLiteral("setEmpresa"), ds::setEmpresa()});
    texts.push_back({QStringLiteral("NomeEmpresa"), ds::nomeEmpresa()});
    texts.push_back({QStringLiteral("LogotipoEmpresa"), text(ds::logotipoEmpresa())});
    texts.push_back({QStringLiteral("BuscaValor"),
                     text(ds::buscaValor(QStringLiteral("KORVA_MAT.Grupo"), QStringLiteral("Nome"),
                                         QStringLiteral("Codigo_Grupo"), QString()))});
    texts.push_back({QStringLiteral("BuscaValor-condicao"),
                     text(ds::buscaValor(QStringLiteral("KORVA_MAT.Grupo"), QStringLiteral("Nome"),
                                         QStringLiteral("Codigo_Grupo"),
                                         QStringLiteral("codigo_familia = decode(3, 0, codigo_familia, 3)")))});
    texts.push_back({QStringLiteral("EmpresaAtual"), ds::empresaAtual()});
    texts.push_back({QStringLiteral("DataHoraServidor"), ds::dataHoraServidor()});
    texts.push_back({QStringLiteral("LerParametrosSessao"), ds::parametrosSessao()});
    texts.push_back({QStringLiteral("ApagarParametrosSessao"), ds::apagarParametrosSessao()});

    texts.push_back({QStringLiteral("mensagem_erro"), es::mensagemErro()});
    texts.push_back({QStringLiteral("grava_inconsistencia"), es::gravaInconsistencia()});
    texts.push_back({QStringLiteral("zera_inconsistencia"), es::zeraInconsistencia()});
    texts.push_back({QStringLiteral("Q_Inconsistencia"), text(es::inconsistencias())});
    return texts;
}

} // namespace korva::test
