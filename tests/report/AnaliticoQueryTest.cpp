/*
 * Runs the report's SQL on the fixture's rows and compares the outcome with results worked out by
 * hand: the items a filter selects, the order a grouping gives, the amounts and sums in the
 * columns, and the smaller queries for currency symbols, companies and accounts. abrir joins the
 * report text to an ordering line, sets the parameters and opens the query; itens reduces the rows
 * to pairs of note and material, which are enough to tell the listed items apart.
 */
#include "AnaliticoFixture.h"

#include "platform/db/Query.h"
#include "report/AnaliticoSql.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace korva::test {
namespace {

namespace sql = report::sql;

// Zero in a number leaves that filter off, so a case sets just what it tests. compras is
// different: 0 takes stock items, 1 direct application and 2 both.
struct Filtro {
    QDate inicio{2024, 3, 1};
    QDate fim{2024, 3, 31};
    double empresa = 0, fornecedor = 0, familia = 0, grupo = 0, material = 0, categoria = 0, indice = 0;
    int compras = 2;
};

using Item = std::pair<qint64, qint64>; // note, material

class AnaliticoQueryTest : public AnaliticoTest {
protected:
    // Opens the report text with the ordering of `quebra` and the filter's values.
    void abrir(db::Query &q, const Filtro &f, int quebra = 3)
    {
        // The ordering must be the last line of the statement. The value 3 stands for no grouping.
        QStringList lines = sql::relatorio();
        lines << sql::ordenacao(quebra);
        q.setSql(lines);
        q.paramByName("codigo_empresa").setFloat(f.empresa);
        // Both dates go in as midnight and both ends count: with 2 March as start and end, the
        // items of notes 2 and 3 are listed.
        q.paramByName("dt_inicial").setDate(QDateTime(f.inicio, QTime(0, 0)));
        q.paramByName("dt_final").setDate(QDateTime(f.fim, QTime(0, 0)));
        q.paramByName("codigo_fornecedor").setFloat(f.fornecedor);
        q.paramByName("material").setFloat(f.material);
        q.paramByName("familia").setFloat(f.familia);
        q.paramByName("grupo").setFloat(f.grupo);
        q.paramByName("sequencial_categoria_entrada").setFloat(f.categoria);
        q.paramByName("codigo_indice").setFloat(f.indice);
        q.paramByName("aplicacao_direta").setInteger(f.compras);
        q.open();
    }

    // The pairs keep the order of the rows, which the ordering test relies on.
    std::vector<Item> itens(const Filtro &f, int quebra = 3)
    {
        db::Query q;
        abrir(q, f, quebra);
        std::vector<Item> result;
        for (; !q.eof(); q.next())
            result.emplace_back(q.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asInteger(),
                                q.fieldByName("CODIGO_MATERIAL").asInteger());
        return result;
    }
};

// Lets lists be compared without regard to order. Duplicates stay, so a row returned twice still
// fails the comparison.
std::vector<Item> sorted(std::vector<Item> items)
{
    std::sort(items.begin(), items.end());
    return items;
}

TEST_P(AnaliticoQueryTest, FiltersSelectTheItemsWorkedOutByHand)
{
    const Item i1{1, 100}, i2{1, 101}, i3{2, 200}, i4{2, 100}, i5{3, 101}, i6{6, 200}, i7{9, 200};
    struct Case {
        const char *name;
        Filtro filtro;
        std::vector<Item> expected;
    };
    // Starts from the default filter, March 2024 with nothing else restricted, and applies one
    // change to it.
    auto with = [](auto change) {
        Filtro f;
        change(f);
        return f;
    };
    // Filters narrow one another: material 101 belongs to family 1, so asking for it with family 2
    // gives nothing. Group numbers repeat between families, so group 1 alone takes material 100 of
    // family 1 and material 200 of family 2, and leaves out the two items of material 101, which
    // is in group 2.
    const Case cases[] = {
        {"everything the user may see", Filtro{}, {i1, i2, i3, i4, i5, i6, i7}},
        {"start date equal to end date", with([](Filtro &f) { f.inicio = f.fim = QDate(2024, 3, 2); }), {i3, i4, i5}},
        {"company 1", with([](Filtro &f) { f.empresa = 1; }), {i1, i2, i3, i4, i6}},
        {"a company the user may not see", with([](Filtro &f) { f.empresa = 3; }), {}},
        {"supplier 10", with([](Filtro &f) { f.fornecedor = 10; }), {i1, i2, i5}},
        {"family 2", with([](Filtro &f) { f.familia = 2; }), {i3, i6, i7}},
        {"family 1, group 2", with([](Filtro &f) { f.familia = 1, f.grupo = 2; }), {i2, i5}},
        {"group 1 without a family: in every family", with([](Filtro &f) { f.grupo = 1; }), {i1, i3, i4, i6, i7}},
        {"a family that does not exist", with([](Filtro &f) { f.familia = 9; }), {}},
        {"material 101", with([](Filtro &f) { f.material = 101; }), {i2, i5}},
        {"a material outside its family", with([](Filtro &f) { f.material = 101, f.familia = 2; }), {}},
        {"per-user category the user is listed in", with([](Filtro &f) { f.categoria = 2; }), {i3, i4}},
        {"per-user category the user is not listed in", with([](Filtro &f) { f.categoria = 3; }), {}},
        {"category with a flag other than 0 or 1", with([](Filtro &f) { f.categoria = 4; }), {}},
        {"currency 3", with([](Filtro &f) { f.indice = 3; }), {i5, i6}},
        {"an index without a row", with([](Filtro &f) { f.indice = 99; }), {i7}},
        {"stock only", with([](Filtro &f) { f.compras = 0; }), {i1, i3, i4, i5, i6, i7}},
        {"direct application only", with([](Filtro &f) { f.compras = 1; }), {i2}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sorted(itens(c.filtro)), sorted(c.expected)) << c.name;
}

TEST_P(AnaliticoQueryTest, EachOrderingLineOrdersTheRows)
{
    struct Case {
        int quebra;
        std::vector<Item> expected;
    };
    // Grouping 0 keeps suppliers together: notes 1 and 3, then 2 and 9, then 6. Grouping 1 goes by
    // material, then note. Grouping 2 gives the same list because materials 100, 101 and 200
    // follow the order of their families and groups: 1/1, 1/2 and 2/1.
    const Case cases[] = {
        {0, {{1, 100}, {1, 101}, {3, 101}, {2, 100}, {2, 200}, {9, 200}, {6, 200}}},
        {1, {{1, 100}, {2, 100}, {1, 101}, {3, 101}, {2, 200}, {6, 200}, {9, 200}}},
        {2, {{1, 100}, {2, 100}, {1, 101}, {3, 101}, {2, 200}, {6, 200}, {9, 200}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(itens(Filtro{}, c.quebra), c.expected) << "grouping " << c.quebra;
    // Without a grouping the items of one note have no order among themselves: compare notes.
    std::vector<qint64> notes;
    for (const Item &i : itens(Filtro{}, 3))
        notes.push_back(i.first);
    EXPECT_EQ(notes, (std::vector<qint64>{1, 1, 2, 2, 3, 6, 9}));
}

TEST_P(AnaliticoQueryTest, ColumnsCarryTheAmountsAndTheAnalyticSums)
{
    db::Query q;
    abrir(q, Filtro{}, 1);
    // Leaves the query standing on the wanted row, where the checks after the call read it. It
    // starts from the first row, so items can be asked for in any order, and returns nothing, as
    // FAIL() requires.
    auto at = [&](qint64 note, qint64 material) {
        for (q.first(); !q.eof(); q.next())
            if (q.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asInteger() == note &&
                q.fieldByName("CODIGO_MATERIAL").asInteger() == material)
                return;
        FAIL() << "no item " << note << "/" << material;
    };
    at(2, 200);
    EXPECT_DOUBLE_EQ(q.fieldByName("VALOR_MERCADORIA").asFloat(), 105);
    EXPECT_DOUBLE_EQ(q.fieldByName("TOTAL").asFloat(), 103);
    EXPECT_DOUBLE_EQ(q.fieldByName("DESCONTO").asFloat(), 5);
    EXPECT_DOUBLE_EQ(q.fieldByName("VALOR_TOTAL_ITEM").asFloat(), 100);
    EXPECT_TRUE(q.fieldByName("MODELO_DOCUMENTO").isNull());
    EXPECT_EQ(q.fieldByName("DESCRICAO_CATEGORIA").asString(), "2 - DIRETORIA");
    EXPECT_EQ(q.fieldByName("CIFRA").asString(), "US$");
    // The total appears in the column of the note's own currency, here US$, and the other two hold
    // zero.
    EXPECT_DOUBLE_EQ(q.fieldByName("V_MOEDA_NACIONAL").asFloat(), 0);
    EXPECT_DOUBLE_EQ(q.fieldByName("V_MOEDA_ESTRANGEIRA1").asFloat(), 103);
    EXPECT_DOUBLE_EQ(q.fieldByName("V_MOEDA_ESTRANGEIRA2").asFloat(), 0);
    // The terms are the totals of the seven listed items, 201 in all, added across currencies
    // without conversion and with the negative one included. Material 200 has the items of notes
    // 2, 6 and 9, which make 86; the supplier of note 2 also has note 9, which makes 126.
    EXPECT_DOUBLE_EQ(q.fieldByName("TOTAL_GERAL").asFloat(), 26 + 22 + 103 + 20 + 47 - 20 + 3);
    EXPECT_DOUBLE_EQ(q.fieldByName("TOTAL_P_MATERIAL").asFloat(), 103 - 20 + 3);
    EXPECT_DOUBLE_EQ(q.fieldByName("TOTAL_P_FORNECEDOR").asFloat(), 103 + 20 + 3);
    // USUARIO is the name the fixture runs under, USUARIO_NOTA the one kept with the note.
    EXPECT_EQ(q.fieldByName("USUARIO").asString(), user);
    EXPECT_EQ(q.fieldByName("USUARIO_NOTA").asString(), "BIA");
    EXPECT_EQ(q.fieldByName("FAMILIA").asString(), "QUIMICOS");
    EXPECT_EQ(q.fieldByName("GRUPO").asString(), "TINTAS");
    EXPECT_EQ(q.fieldByName("CFOP").asString(), "2102");

    at(3, 101); // the note's discount shared out: no rule
    EXPECT_DOUBLE_EQ(q.fieldByName("VALOR_MERCADORIA").asFloat(), 50);
    EXPECT_DOUBLE_EQ(q.fieldByName("TOTAL").asFloat(), 47);
    EXPECT_DOUBLE_EQ(q.fieldByName("V_MOEDA_ESTRANGEIRA2").asFloat(), 47);
    EXPECT_EQ(q.fieldByName("MODELO_DOCUMENTO").asString(), "55");

    at(9, 200); // an index without a row: listed, no symbol, in no currency column
    // Its total of 3 still counts in the sums checked above.
    EXPECT_TRUE(q.fieldByName("CIFRA").isNull());
    EXPECT_DOUBLE_EQ(q.fieldByName("V_MOEDA_NACIONAL").asFloat() + q.fieldByName("V_MOEDA_ESTRANGEIRA1").asFloat() +
                         q.fieldByName("V_MOEDA_ESTRANGEIRA2").asFloat(),
                     0);

    at(1, 100);
    EXPECT_EQ(q.fieldByName("DATA_ENTRADA").asDateTime().date(), QDate(2024, 3, 1));
    // Issued in February and still listed: the period applies to the entry date.
    EXPECT_EQ(q.fieldByName("DATA_EMISSAO").asDateTime().date(), QDate(2024, 2, 28));
    EXPECT_DOUBLE_EQ(q.fieldByName("TOTAL").asFloat(), 26);
}

TEST_P(AnaliticoQueryTest, WithoutAConfigurationRowNothingIsListed)
{
    // The notes and items stay in place, so the empty list comes from the missing row alone.
    run("delete from korva.config_korva");
    EXPECT_TRUE(itens(Filtro{}).empty());
}

TEST_P(AnaliticoQueryTest, AuxiliaryQueriesRun)
{
    db::Query cifras;
    cifras.setSql(sql::cifras());
    cifras.open();
    // The three symbols are columns of a single row, which must exist before they are read.
    ASSERT_EQ(cifras.recordCount(), 1);
    EXPECT_EQ(cifras.fieldByName("CIFRA_NACIONAL").asString(), "R$");
    EXPECT_EQ(cifras.fieldByName("CIFRA_ESTRANGEIRA1").asString(), "US$");
    EXPECT_EQ(cifras.fieldByName("CIFRA_ESTRANGEIRA2").asString(), "EUR");

    db::Query empresas;
    empresas.setSql(sql::empresas());
    empresas.open();
    QStringList shown;
    for (; !empresas.eof(); empresas.next())
        shown << empresas.fieldByName("RAZAO_SOCIAL").asString();
    // The code is part of the name shown, and the entry for all companies comes last.
    EXPECT_EQ(shown, QStringList({"( 01) Alfa Comercio Ltda", "( 02) Beta Industria SA", "<Todas>"}));

    db::Query contas(QStringLiteral("data_base"));
    contas.setSql(sql::contasRelatorio());
    // The accounts are looked up by note and company together; note 1 of company 1 has two.
    contas.paramByName("SQ_NOTA").setFloat(1);
    contas.paramByName("EMPRESA").setFloat(1);
    contas.open();
    EXPECT_EQ(contas.recordCount(), 2);
}

KORVA_INSTANTIATE_ENGINES_AND_ODBC(AnaliticoQueryTest);

} // namespace
} // namespace korva::test
