/*
 * Cases run Query through its whole cycle of text, parameters, opening, reading, editing and
 * closing, against a four-row item table. SetUp creates and fills that table through a
 * parameterised Query, so binding has to work before any case can pass. The rows are chosen for
 * their edges: a midnight and a timed date, a text with a quote and comment dashes, a whole number
 * in a fractional column, and a row of nulls. Cases count on ids 1 to 4 in that order.
 */
#include "platform/db/Query.h"
#include "platform/core/Error.h"
#include "platform/text/Conversions.h"
#include "support/EngineTest.h"

using namespace korva;
using namespace korva::db;
using korva::test::EngineTest;

namespace {

class QueryTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The two texts create the same table in different dialects. The declared types differ
        // (REAL and numeric, TEXT and timestamp), yet the cases expect the same field types and
        // texts from both.
        native("CREATE TABLE item (id INTEGER, nome TEXT, valor REAL, dia TEXT, foto BLOB)",
               "CREATE TABLE item (id integer, nome varchar(60), valor numeric(14,2), dia timestamp(0), foto bytea)");
        Query insert;
        insert.setSql({"insert into item (id, nome, valor, dia, foto)", "values (:id, :nome, :valor, :dia, NULL)"});
        const struct {
            int id;
            const char *nome;
            double valor;
            QDateTime dia;
        } rows[] = {
            {1, "Parafuso", 1234.5, QDateTime(QDate(2026, 3, 1), QTime(0, 0))},
            {2, "D'ÁVILA -- não é comentário", -0.25, QDateTime(QDate(2026, 3, 2), QTime(14, 30, 5))},
            {3, "Porca", 10, QDateTime(QDate(2026, 3, 3), QTime(0, 0))},
        };
        // One query runs again for each row with new values. Names are given in another case than
        // in the text ("ID" for :id, "Valor" for :valor) and still find their parameters.
        for (const auto &r : rows) {
            insert.paramByName("ID").setInteger(r.id);
            insert.paramByName("nome").setText(QString::fromUtf8(r.nome));
            insert.paramByName("Valor").setFloat(r.valor);
            insert.paramByName("dia").setDate(r.dia);
            insert.execSql();
        }
        // Row 4 is null in every column but id. Each null is set with its type, since a null has
        // no value to take one from.
        insert.paramByName("id").setInteger(4);
        insert.paramByName("nome").setNull(Param::Type::Text);
        insert.paramByName("valor").setNull(Param::Type::Float);
        insert.paramByName("dia").setNull(Param::Type::Date);
        insert.execSql();
    }
};

TEST_P(QueryTest, ParametersAreOnePerNameAndIgnoreLiteralsAndComments)
{
    Query q;
    q.setSql({"select id /* :nao_e_parametro ? */ from item",
              "where (id = :ID or id = :id) and nome <> ':tambem_nao' -- :nem_este ?", "order by id"});
    ASSERT_EQ(q.paramCount(), 1);
    // The parameter keeps the spelling met first, :ID, and one value set under either spelling
    // fills both places.
    EXPECT_EQ(q.param(0).name(), "ID");
    q.paramByName("id").setInteger(3);
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("ID").asInteger(), 3);
}

TEST_P(QueryTest, FieldsReadByTypeAndByNameWithoutRegardToCase)
{
    Query q;
    q.setSql({"select id, nome \"Nome do Item\", valor, dia from item order by id"});
    q.open();
    // Unquoted names come out in upper case, while a quoted one keeps its own.
    EXPECT_EQ(q.fieldNames(), QStringList({"ID", "Nome do Item", "VALOR", "DIA"}));
    EXPECT_EQ(q.fieldByName("valor").type(), FieldType::Float);
    EXPECT_EQ(q.fieldByName("dia").type(), FieldType::DateTime);
    EXPECT_EQ(q.fieldByName("id").type(), FieldType::Integer);

    // Texts use a decimal comma and drop trailing zeros, even from a column of two decimals. A
    // date at midnight prints without its time; row 2 below, at 14:30:05, prints with it.
    EXPECT_EQ(q.fieldByName("valor").asString(), "1234,5");
    EXPECT_EQ(q.fieldByName("dia").asString(), "01/03/2026");
    EXPECT_EQ(q.field(0).value(), QVariant(qlonglong(1)));
    q.next();
    EXPECT_EQ(q.fieldByName("nome do item").asString(), QString::fromUtf8("D'ÁVILA -- não é comentário"));
    EXPECT_DOUBLE_EQ(q.fieldByName("VALOR").asFloat(), -0.25);
    EXPECT_EQ(q.fieldByName("dia").asString(), "02/03/2026 14:30:05");
    EXPECT_EQ(q.fieldByName("dia").asDateTime(), text::dateTime(QDate(2026, 3, 2), QTime(14, 30, 5)));
    q.next();
    // The text of 10 has no decimals, but the value remains a Double: the type belongs to the
    // column, not to the number in one row.
    EXPECT_EQ(q.fieldByName("valor").asString(), "10");
    EXPECT_EQ(q.fieldByName("valor").value().typeId(), QMetaType::Double);
    q.last();
    // A null reads as an empty text, 0.0 or an invalid date without failing, so only isNull tells
    // it from a real zero.
    EXPECT_TRUE(q.fieldByName("nome do item").isNull());
    EXPECT_EQ(q.fieldByName("nome do item").asString(), "");
    EXPECT_EQ(q.fieldByName("valor").asFloat(), 0.0);
    EXPECT_FALSE(q.fieldByName("dia").asDateTime().isValid());
    EXPECT_THROW(q.fieldByName("nao_existe"), DatabaseError);

    // Letters outside ASCII fold too; other characters a case apart in ASCII are not letters.
    Query named;
    named.setSql({"select id \"Código_Ítem\", valor \"A[1]@\" from item order by id"});
    named.open();
    EXPECT_EQ(named.fieldByName(QString::fromUtf8("CÓDIGO_íTEM")).index(), 0);
    EXPECT_EQ(named.fieldByName("a[1]@").index(), 1);
    // In ASCII, [ and { are 32 apart, as are ] and } and @ and `, just like A and a. Folding by
    // that distance alone would wrongly match these names. The first name differs by its accent
    // and the last is only a prefix.
    for (const char *other : {"código_item", "A{1}@", "A[1]`", "A[1]"})
        EXPECT_FALSE(named.findField(QString::fromUtf8(other))) << other;
}

TEST_P(QueryTest, NavigationFollowsTheRowsHeld)
{
    Query q;
    q.setSql({"select id from item order by id"});
    q.open();
    EXPECT_EQ(q.recordCount(), 4);
    EXPECT_TRUE(q.bof());
    QList<qint64> seen;
    for (q.first(); !q.eof(); q.next())
        seen << q.field(0).asInteger();
    EXPECT_EQ(seen, QList<qint64>({1, 2, 3, 4}));
    EXPECT_EQ(q.field(0).asInteger(), 4); // eof stays on the last row
    // Since eof left the query on row 4, prior lands on row 3, which is the row marked.
    q.prior();
    const Query::Bookmark mark = q.bookmark();
    q.first();
    q.gotoBookmark(mark);
    EXPECT_EQ(q.field(0).asInteger(), 3);

    Query empty;
    empty.setSql({"select id from item where id > 100"});
    empty.open();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.field(0).isNull());
}

TEST_P(QueryTest, CachedEditsStayLocal)
{
    Query q;
    q.setSql({"select id, nome from item order by id"});
    q.open();
    q.next();
    q.edit();
    q.fieldByName("nome").setValue("Trocado");
    q.post();
    // The second edit is cancelled, so id 99 is dropped while the name posted before it stays.
    // Leaving the row and returning shows what the result itself holds.
    q.edit();
    q.fieldByName("id").setValue(99);
    q.cancel();
    q.first();
    q.next();
    EXPECT_EQ(q.fieldByName("nome").asString(), "Trocado");
    EXPECT_EQ(q.fieldByName("id").asInteger(), 2);
    EXPECT_THROW(q.fieldByName("nome").setValue("x"), DatabaseError); // not in edit state

    // Reopening reads the table again, where the posted name never arrived.
    q.close();
    q.open();
    q.next();
    EXPECT_EQ(q.fieldByName("nome").asString(), QString::fromUtf8("D'ÁVILA -- não é comentário"));
}

TEST_P(QueryTest, ChangingTheLinesClosesAndKeepsValuesOfNamesStillUsed)
{
    Query q;
    q.setSql({"select id from item where id >= :desde"});
    q.paramByName("desde").setInteger(2);
    q.open();
    // Adding a line closes the query but keeps desde at 2, so only ate needs a value: ids 2 and 3
    // remain.
    q.addLine("and id <= :ate");
    EXPECT_FALSE(q.isActive());
    q.paramByName("ate").setInteger(3);
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
    // Every line ends with CR LF, the last included.
    EXPECT_EQ(q.text(), "select id from item where id >= :desde\r\nand id <= :ate\r\n");
}

TEST_P(QueryTest, FailuresAreDatabaseErrors)
{
    Query unbound;
    unbound.setSql({"select id from item where id = :x"});
    EXPECT_THROW(unbound.open(), DatabaseError);

    Query bad;
    bad.setSql({"select coluna_que_nao_existe from item"});
    try {
        bad.open();
        FAIL() << "opened";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().contains("coluna_que_nao_existe", Qt::CaseInsensitive)) << e.what();
    }
    EXPECT_FALSE(bad.isActive());

    Query elsewhere(QStringLiteral("Outro_Banco"));
    elsewhere.setSql({"select 1 from item"});
    EXPECT_THROW(elsewhere.open(), DatabaseError);

    Query exec;
    exec.setSql({"delete from item where id = :id"});
    exec.paramByName("id").setInteger(4);
    EXPECT_THROW(exec.open(), DatabaseError); // no result set
}

TEST_P(QueryTest, UpperAndLikeBehaveAsOnOracle)
{
    Query q;
    // SQLite by itself folds only ASCII in upper and lower and ignores ASCII case in LIKE. Here
    // accented letters must fold, and 'parafuso%' must not match "Parafuso", hence a count of 0.
    q.setSql({"select upper(nome) u, lower('ÁVILA') l,",
              "       (select count(*) from item where nome like 'parafuso%') c from item where id = 2"});
    q.open();
    EXPECT_EQ(q.fieldByName("u").asString(), QString::fromUtf8("D'ÁVILA -- NÃO É COMENTÁRIO"));
    EXPECT_EQ(q.fieldByName("l").asString(), QString::fromUtf8("ávila"));
    EXPECT_EQ(q.fieldByName("c").asInteger(), 0);
}

TEST_P(QueryTest, AliasIsResolvedWhenTheQueryOpens)
{
    database.reset();
    Query q(QStringLiteral("data_base"));
    q.setSql({"select count(*) from item"});
    // The query already has its alias and text before this Database exists, and the two names
    // differ in case. Only open has to find it.
    Database late(QStringLiteral("DATA_BASE"));
    late.setHandle(session.get());
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 4);
}

KORVA_INSTANTIATE_ENGINES_AND_ODBC(QueryTest);

} // namespace
