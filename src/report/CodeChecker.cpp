/*
 * Checks the codes typed in the report's filter fields and gives back either a name or a refusal.
 * What a check reads is described by a Lookup built in one small function per read, and buscas
 * lists those same Lookups by name, so a change to a table, column or condition reaches the check
 * and the list together. The simple checks hand their Lookup to nomeOuRecusa, which runs it
 * through ler and BuscaValor; the category check calls ler itself because it needs two columns and
 * then, for some categories, a permission query.
 */
#include "report/CodeChecker.h"

#include "data/U_KORVA.h"
#include "platform/db/Query.h"
#include "report/AnaliticoSql.h"

#include <cmath>
#include <limits>
#include <optional>

namespace korva::report {

const QString CodeChecker::kTodos = QStringLiteral("< Todos >");
const QString CodeChecker::kTodas = QStringLiteral("< Todas >");

namespace {

using Lookup = CodeChecker::Lookup;

// The code as a whole number; none when it does not fit a 32-bit code, which no row can have.
std::optional<qint64> chave(double codigo)
{
    const double value = std::trunc(codigo);
    // Testing the double first matters: a cast of, say, 1e20 to qint64 would be undefined
    // behaviour. Negative codes down to -2147483647 pass and are looked up like the others.
    if (std::abs(value) > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint64(value);
}

Lookup busca(const char *tabela, const char *campo, const char *chave, const QString &condicao = QString())
{
    return {QString::fromUtf8(tabela), QString::fromUtf8(campo), QString::fromUtf8(chave), condicao};
}

QVariant ler(const Lookup &b, qint64 key) { return BuscaValor(b.tabela, b.campo, b.chave, b.condicao, key); }

// The name a read gives a code, or the not-found refusal.
CodeAnswer nomeOuRecusa(double codigo, const Lookup &b, const QString &notFound, const QString &allText)
{
    // Answered without a read, so 0 and 0.5 both give the "all" text.
    if (CodeChecker::vazio(codigo))
        return {allText, {}};
    const std::optional<qint64> key = chave(codigo);
    const QVariant name = key ? ler(b, *key) : QVariant();
    // Validity is the test, not emptiness: a valid name that is an empty string is still accepted.
    if (name.isValid())
        return {name.toString(), {}};
    // The refusal carries the "all" text as its name, so callers must ask aceito() and not judge
    // by nome.
    return {allText, notFound, ui::MessageIcon::Error};
}

Lookup buscaFornecedor() { return busca("KORVA_MAT.Fornecedor", "Razao_Social", "Codigo_Fornecedor"); }
Lookup buscaFamilia() { return busca("KORVA_MAT.Familia", "Nome", "Codigo_Familia"); }

Lookup buscaGrupo(double familia)
{
    const QString f = CodeChecker::numero(familia);
    return busca("KORVA_MAT.Grupo", "Nome", "Codigo_Grupo",
                 QStringLiteral("codigo_familia = decode(") + f + QStringLiteral(", 0, codigo_familia, ") + f +
                     QStringLiteral(")"));
}

Lookup buscaMaterial(double familia, double grupo)
{
    const QString f = CodeChecker::numero(familia);
    const QString g = CodeChecker::numero(grupo);
    // For family 3 and group 0 the text reads codigo_grupo = decode(0,0,codigo_grupo,0) and
    // codigo_familia = decode(3,0,codigo_familia,3): the group is compared with itself and lets
    // any non-null value through, while the family must be 3.
    return busca("KORVA_MAT.Material", "Nome", "Codigo_Material",
                 QStringLiteral(" codigo_grupo = decode(") + g + QStringLiteral(",0,codigo_grupo,") + g +
                     QStringLiteral(") and ") + QStringLiteral(" codigo_familia = decode(") + f +
                     QStringLiteral(",0,codigo_familia,") + f + QStringLiteral(")"));
}

Lookup buscaPermissaoCategoria()
{
    return busca("KORVA_MAT.CATEGORIA_NOTA_ENTRADA", "UTILIZA_PERMISSAO_USUARIO", "SEQUENCIAL_CATEGORIA_ENTRADA");
}

Lookup buscaCategoria()
{
    return busca("Korva_Mat.Categoria_Nota_Entrada", "Descricao", "sequencial_categoria_entrada ");
}
Lookup buscaMoeda() { return busca("KORVA_FIN.INDICE", "DESCRICAO", "CODIGO_INDICE"); }

} // namespace

QList<CodeChecker::Empresa> CodeChecker::empresas(db::Query &empresas)
{
    // Closed first so that a query still open from an earlier call is run again. With no companies
    // the loop is skipped and the list is empty.
    empresas.close();
    empresas.open();
    QList<Empresa> lista;
    for (empresas.first(); !empresas.eof(); empresas.next())
        lista.append({empresas.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat(),
                      empresas.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString()});
    return lista;
}

bool CodeChecker::vazio(double codigo) { return std::trunc(codigo) == 0; }

QString CodeChecker::numero(double codigo) { return QString::number(std::trunc(codigo), 'f', 0); }

CodeAnswer CodeChecker::fornecedor(double codigo)
{
    return nomeOuRecusa(codigo, buscaFornecedor(), QStringLiteral("O Fornecedor informado não foi encontrado!"),
                        kTodos);
}

CodeAnswer CodeChecker::familia(double codigo)
{
    return nomeOuRecusa(codigo, buscaFamilia(), QStringLiteral("A Familia informada não foi encontrada!"), kTodos);
}

CodeAnswer CodeChecker::grupo(double codigo, double familia)
{
    return nomeOuRecusa(codigo, buscaGrupo(familia), QStringLiteral("O Grupo informado não foi encontrado!"), kTodos);
}

CodeAnswer CodeChecker::material(double codigo, double familia, double grupo)
{
    return nomeOuRecusa(codigo, buscaMaterial(familia, grupo),
                        QStringLiteral("O Material informado não foi encontrado!"), kTodos);
}

CodeAnswer CodeChecker::categoria(double codigo)
{
    if (vazio(codigo))
        return {kTodos, {}};
    const std::optional<qint64> key = chave(codigo);
    QVariant flag, descricao;
    if (key) {
        flag = ler(buscaPermissaoCategoria(), *key);
        descricao = ler(buscaCategoria(), *key);
    }
    if (!descricao.isValid())
        return {kTodos, QStringLiteral("A Categoria informada não foi encontrada!"), ui::MessageIcon::Error};
    // The flag is compared as text, so a number 1 and a string "1" both ask for the permission; a
    // null or another value skips the query.
    if (flag.toString() == QLatin1String("1")) {
        db::Query permissao;
        permissao.setSql(sql::permissaoCategoria());
        permissao.paramByName(QStringLiteral("sequencial_categoria_entrada")).setFloat(codigo);
        permissao.open();
        if (permissao.isEmpty())
            return {
                QString(),
                QStringLiteral("Usuário sem permissão para visualizar Entradas efetuadas na categoria selecionada!"),
                ui::MessageIcon::Information};
    }
    return {descricao.toString(), {}};
}

CodeAnswer CodeChecker::moeda(double codigo)
{
    return nomeOuRecusa(codigo, buscaMoeda(), QStringLiteral("O Indice informado não foi encontrado!"), kTodas);
}

// Builds the list without reading anything. "permissaoCategoria" is the read of the category's
// flag; the query from sql::permissaoCategoria(), which categoria runs when that flag is 1, is not
// in the list.
QList<std::pair<QString, CodeChecker::Lookup>> CodeChecker::buscas(double familia, double grupo)
{
    return {{QStringLiteral("fornecedor"), buscaFornecedor()},
            {QStringLiteral("familia"), buscaFamilia()},
            {QStringLiteral("grupo"), buscaGrupo(familia)},
            {QStringLiteral("material"), buscaMaterial(familia, grupo)},
            {QStringLiteral("permissaoCategoria"), buscaPermissaoCategoria()},
            {QStringLiteral("categoria"), buscaCategoria()},
            {QStringLiteral("moeda"), buscaMoeda()}};
}

} // namespace korva::report
