/*
 * Collects the module's SQL under stable names, so that a check can go through it without opening
 * a window. Each text comes from the function that builds it for real use, with sample arguments
 * where it takes any, and carries a kind that tells the caller how to treat it. Lists of lines
 * first pass through text(); statements already in one string are added as they are.
 */
#include "module/ModuleStatements.h"

#include "data/DataSql.h"
#include "errors/ErrosSql.h"
#include "lookup/LookupDialog.h"
#include "lookup/PesquisaGlobal5Report.h"
#include "platform/db/Query.h"
#include "report/AnaliticoSql.h"
#include "report/CodeChecker.h"

#include <QStringList>

namespace korva::module {
namespace {

// The text a query holds for these lines.
QString text(const QStringList &lines)
{
    // Letting a query join the lines gives the same text it would hold in use; it is not opened
    // here.
    db::Query query;
    query.setSql(lines);
    return query.text();
}

} // namespace

std::vector<ModuleStatement> moduleStatements(const QString &rolePassword)
{
    namespace rs = report::sql;
    namespace ds = data::sql;
    namespace es = errors::sql;
    using K = StatementKind;
    std::vector<ModuleStatement> all;
    // The parameter `text` hides the function text() inside this lambda only; the calls below
    // still reach the function for their arguments.
    const auto add = [&all](QString name, QString text, K kind) {
        all.push_back({std::move(name), std::move(text), kind});
    };

    // Gives QSQL-order0 to QSQL-order3: the same report lines, each time with another ordering
    // appended.
    for (int quebra = 0; quebra < 4; ++quebra)
        add(QStringLiteral("QSQL-order%1").arg(quebra), text(rs::relatorio() << rs::ordenacao(quebra)), K::Query);
    // A file per supplier orders them by name and code; the others' orders are their layouts'.
    add(QStringLiteral("QSQL-group-order0"), text(rs::relatorio() << rs::ordenacaoPorGrupo(0)), K::Query);
    add(QStringLiteral("qryCifras"), text(rs::cifras()), K::Query);
    add(QStringLiteral("Q_ContasRelatorio"), text(rs::contasRelatorio()), K::Query);
    // The same function is listed for arguments 1 and 3, with the argument in the name to keep the
    // two entries apart.
    add(QStringLiteral("contasRelatorioNotas-1"), text(rs::contasRelatorioNotas(1)), K::Query);
    add(QStringLiteral("contasRelatorioNotas-3"), text(rs::contasRelatorioNotas(3)), K::Query);
    add(QStringLiteral("Q_Empresa"), text(rs::empresas()), K::Query);
    add(QStringLiteral("permissaoCategoria"), text(rs::permissaoCategoria()), K::Query);
    // The code checks, for a family and a group given (0 would read the same text with 0).
    for (const auto &[name, b] : report::CodeChecker::buscas(3, 5))
        add(QStringLiteral("BuscaValor-") + name, text(ds::buscaValor(b.tabela, b.campo, b.chave, b.condicao)),
            K::Query);

    // These lookups use their lines unwrapped, so one loop can add them all.
    const std::pair<const char *, QStringList> lookups[] = {
        {"pesquisaFornecedor", rs::pesquisaFornecedor()}, {"pesquisaFamilia", rs::pesquisaFamilia()},
        {"pesquisaGrupo", rs::pesquisaGrupo()},           {"pesquisaMaterial", rs::pesquisaMaterial()},
        {"pesquisaCategoria", rs::pesquisaCategoria()},
    };
    for (const auto &[name, lines] : lookups)
        add(QLatin1String(name), text(lines), K::Query);
    // The currency is chosen in the lookup that wraps a one-line statement.
    add(QStringLiteral("wrappedSelect-pesquisaMoeda"), text(lookup::LookupDialog::wrappedSelect(rs::pesquisaMoeda())),
        K::Query);
    // The same currency search again, as the base lines of the other lookup; its text is built by
    // a different function and so needs an entry of its own.
    add(QStringLiteral("baseLines-pesquisaMoeda"), text(TF_PesquisaGlobal5Report::baseLines(rs::pesquisaMoeda())),
        K::Query);

    // The one entry whose text holds the password given by the caller. Its own kind lets a caller
    // pick it out: checkModule() skips it and passes an empty password.
    add(QStringLiteral("setRole"), ds::setRole(rolePassword), K::Role);
    add(QStringLiteral("setNlsParameters"), ds::setNlsParameters(), K::Block);
    add(QStringLiteral("setEmpresa"), ds::setEmpresa(), K::Block);
    add(QStringLiteral("NomeEmpresa"), ds::nomeEmpresa(), K::Query);
    add(QStringLiteral("LogotipoEmpresa"), text(ds::logotipoEmpresa()), K::Query);
    add(QStringLiteral("EmpresaAtual"), ds::empresaAtual(), K::Query);
    add(QStringLiteral("DataHoraServidor"), ds::dataHoraServidor(), K::Query);
    add(QStringLiteral("LerParametrosSessao"), ds::parametrosSessao(), K::Query);
    // Marked as a change, not a query, because running it would alter data.
    add(QStringLiteral("ApagarParametrosSessao"), ds::apagarParametrosSessao(), K::Change);

    add(QStringLiteral("mensagem_erro"), es::mensagemErro(), K::Query);
    add(QStringLiteral("grava_inconsistencia"), es::gravaInconsistencia(), K::Block);
    add(QStringLiteral("zera_inconsistencia"), es::zeraInconsistencia(), K::Block);
    add(QStringLiteral("Q_Inconsistencia"), text(es::inconsistencias()), K::Query);
    // The order of the calls above is the order in which checkModule() reports its statement
    // lines.
    return all;
}

} // namespace korva::module
