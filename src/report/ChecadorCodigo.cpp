/*
 * Turns a code typed in a report filter into the name to show beside it, or into a refusal with
 * its message and icon. The simple checks pass table, column and message texts to nomeOuRecusa,
 * which answers 0 itself, narrows the code with chave and reads the name through BuscaValor. The
 * category check does its own reads because it must also look at a permission flag. The functions
 * here keep no state of their own, so they can be called in any order; a group or material check
 * just needs the current family and group values passed in.
 */
#include "report/ChecadorCodigo.h"

#include "data/U_KORVA.h"
#include "report/AnaliticoSql.h"
#include "platform/db/Query.h"

#include <cmath>
#include <limits>
#include <optional>

namespace korva::report {

const QString ChecadorCodigo::kTodos = QStringLiteral("< Todos >");
const QString ChecadorCodigo::kTodas = QStringLiteral("< Todas >");

namespace {

// The code as a whole number; none when it does not fit a 32-bit code, which no row can have.
std::optional<qint64> chave(double codigo)
{
    // Cuts toward zero, so 12.9 is looked up as 12 and -12.9 as -12.
    const double value = std::trunc(codigo);
    // The range is tested on the double, before the cast, because converting a double too large
    // for the integer type is undefined in C++. 2147483647 passes; 2147483648 gives none.
    if (std::abs(value) > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint64(value);
}

// The name of a code from `table`, or the not-found refusal.
RespostaCodigo nomeOuRecusa(double codigo, const QString &table, const QString &field, const QString &keyColumn,
                            const QString &extraCondition, const QString &notFound, const QString &allText)
{
    if (ChecadorCodigo::vazio(codigo))
        return {allText, {}};
    const std::optional<qint64> key = chave(codigo);
    // A code out of range skips the read and leaves an invalid QVariant, so it ends in the same
    // refusal as a code with no row.
    const QVariant name = key ? BuscaValor(table, field, keyColumn, extraCondition, *key) : QVariant();
    if (name.isValid())
        return {name.toString(), {}};
    return {allText, notFound, ui::MessageIcon::Error};
}

} // namespace

QList<ChecadorCodigo::Empresa> ChecadorCodigo::empresas(db::Query &empresas)
{
    empresas.close();
    empresas.open();
    QList<Empresa> lista;
    for (empresas.first(); !empresas.eof(); empresas.next())
        lista.append({empresas.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat(),
                      empresas.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString()});
    return lista;
}

bool ChecadorCodigo::vazio(double codigo) { return std::trunc(codigo) == 0; }

// Fixed notation with no decimals: QString::number's default format would write 1234567 as
// 1.23457e+06.
QString ChecadorCodigo::numero(double codigo) { return QString::number(std::trunc(codigo), 'f', 0); }

RespostaCodigo ChecadorCodigo::fornecedor(double codigo)
{
    return nomeOuRecusa(codigo, QStringLiteral("KORVA_MAT.Fornecedor"), QStringLiteral("Razao_Social"),
                        QStringLiteral("Codigo_Fornecedor"), QString(),
                        QStringLiteral("O Fornecedor informado não foi encontrado!"), kTodos);
}

RespostaCodigo ChecadorCodigo::familia(double codigo)
{
    return nomeOuRecusa(codigo, QStringLiteral("KORVA_MAT.Familia"), QStringLiteral("Nome"),
                        QStringLiteral("Codigo_Familia"), QString(),
                        QStringLiteral("A Familia informada não foi encontrada!"), kTodos);
}

RespostaCodigo ChecadorCodigo::grupo(double codigo, double familia)
{
    // With family 0 the condition becomes codigo_familia = decode(0, 0, codigo_familia, 0), which
    // compares the column with itself and admits any row where it is not null. With family 7 it
    // comes down to codigo_familia = 7.
    const QString f = numero(familia);
    return nomeOuRecusa(codigo, QStringLiteral("KORVA_MAT.Grupo"), QStringLiteral("Nome"),
                        QStringLiteral("Codigo_Grupo"),
                        QStringLiteral("codigo_familia = decode(") + f + QStringLiteral(", 0, codigo_familia, ") + f +
                            QStringLiteral(")"),
                        QStringLiteral("O Grupo informado não foi encontrado!"), kTodos);
}

RespostaCodigo ChecadorCodigo::material(double codigo, double familia, double grupo)
{
    const QString f = numero(familia);
    const QString g = numero(grupo);
    return nomeOuRecusa(codigo, QStringLiteral("KORVA_MAT.Material"), QStringLiteral("Nome"),
                        QStringLiteral("Codigo_Material"),
                        QStringLiteral(" codigo_grupo = decode(") + g + QStringLiteral(",0,codigo_grupo,") + g +
                            QStringLiteral(") and ") + QStringLiteral(" codigo_familia = decode(") + f +
                            QStringLiteral(",0,codigo_familia,") + f + QStringLiteral(")"),
                        QStringLiteral("O Material informado não foi encontrado!"), kTodos);
}

RespostaCodigo ChecadorCodigo::categoria(double codigo)
{
    if (vazio(codigo))
        return {kTodos, {}};
    const std::optional<qint64> key = chave(codigo);
    QVariant flag, descricao;
    if (key) {
        flag = BuscaValor(QStringLiteral("KORVA_MAT.CATEGORIA_NOTA_ENTRADA"), QStringLiteral("UTILIZA_PERMISSAO_USUARIO"),
                          QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"), QString(), *key);
        descricao = BuscaValor(QStringLiteral("Korva_Mat.Categoria_Nota_Entrada"), QStringLiteral("Descricao"),
                               QStringLiteral("sequencial_categoria_entrada "), QString(), *key);
    }
    // The description decides whether the category exists; this test comes before the permission
    // so that an unknown code gets the not-found message.
    if (!descricao.isValid())
        return {kTodos, QStringLiteral("A Categoria informada não foi encontrada!"), ui::MessageIcon::Error};
    if (flag.toString() == QLatin1String("1")) {
        db::Query permissao;
        permissao.setSql(sql::permissaoCategoria());
        permissao.paramByName(QStringLiteral("sequencial_categoria_entrada")).setFloat(codigo);
        permissao.open();
        if (permissao.isEmpty())
            return {QString(),
                    QStringLiteral("Usuário sem permissão para visualizar Entradas efetuadas na categoria selecionada!"),
                    ui::MessageIcon::Information};
    }
    return {descricao.toString(), {}};
}

RespostaCodigo ChecadorCodigo::moeda(double codigo)
{
    return nomeOuRecusa(codigo, QStringLiteral("KORVA_FIN.INDICE"), QStringLiteral("DESCRICAO"),
                        QStringLiteral("CODIGO_INDICE"), QString(), QStringLiteral("O Indice informado não foi encontrado!"),
                        kTodas);
}

} // namespace korva::report
