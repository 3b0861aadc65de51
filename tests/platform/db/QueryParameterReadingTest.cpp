// A query with parameters reads its rows a run at a time like any other; on PostgreSQL it reads
// them through a cursor, so other statements run on the session while it is half read and it
// does not have to take its rest first. These cases cover what both engines must give alike;
// QueryCursorTest.cpp what only the cursor does.

#include "LinhaTest.h"
#include "platform/core/Error.h"
#include "platform/db/Query.h"
#include "platform/text/Conversions.h"

#include <functional>
#include <optional>

using namespace korva;
using namespace korva::db;
using korva::test::LinhaTest;

namespace {

// The literals in the cases fit a table of 5000 rows with ids running from 1 without gaps: opening
// from 4990 must give 11 rows, and 4321 must exist. A different row count means changing those
// numbers too.
constexpr int kRows = korva::test::kLinhas;

// The helpers split the work. openFrom leaves a query open on its first row, expectWalkFrom uses
// it up from wherever it stands, and messageOf turns an expected failure into text that can be
// compared. Each case opens its own queries on the session the fixture holds.
class QueryParameterReadingTest : public LinhaTest {
protected:
    // Every row from `from` on, in order.
    static void openFrom(Query &q, qint64 from)
    {
        // The order by makes positions predictable: the row at zero-based position p holds id from
        // + p, which the cases rely on when they move and then check an id.
        q.setSql({"select id, nome from linha where id >= :desde order by id"});
        q.paramByName("desde").setInteger(from);
        q.open();
    }

    // Walks from the current row to the end, expecting consecutive ids from `first`.
    static void expectWalkFrom(Query &q, qint64 first, qint64 last)
    {
        qint64 expected = first;
        // A failed ASSERT leaves only this helper, so the calling case goes on with the query part
        // way through.
        for (; !q.eof(); q.next()) {
            ASSERT_EQ(q.field(0).asInteger(), expected);
            ASSERT_EQ(q.fieldByName("nome").asString(), QStringLiteral("Linha %1").arg(expected));
            ++expected;
        }
        // Catches rows missing at the end, which the loop alone would not notice. A walk from 4990
        // to 5000 takes eleven steps and leaves expected at 5001.
        EXPECT_EQ(expected, last + 1);
    }

    // Only DatabaseError is caught; any other exception goes on to the test framework. ADD_FAILURE
    // is used because FAIL returns without a value and so cannot stand in a function that returns
    // a string.
    static QString messageOf(const std::function<void()> &failing)
    {
        try {
            failing();
        } catch (const DatabaseError &e) {
            return e.message();
        }
        ADD_FAILURE() << "no DatabaseError";
        return {};
    }
};

TEST_P(QueryParameterReadingTest, OtherStatementsRunWhileItIsHalfReadAndItsRowsFollowAsTheyWere)
{
    Query half;
    openFrom(half, 1);
    // Positions count from zero, so this is the row with id 21.
    half.moveTo(20);
    const qsizetype held = half.heldRowCount();
    // These two bounds make sure the query really is half read; with all rows already held, the
    // checks below would prove nothing.
    ASSERT_GT(held, 20);
    ASSERT_LT(held, kRows);

    // Other results on the same session, with and without parameters, read whole.
    Query other;
    other.setSql({"select nome from linha where id = :id"});
    other.paramByName("id").setInteger(4321);
    other.open();
    EXPECT_EQ(other.field(0).asString(), "Linha 4321");
    Query count;
    count.setSql({"select count(*) from linha"});
    count.open();
    EXPECT_EQ(count.field(0).asInteger(), kRows);
    Query plain;
    plain.setSql({"select id from linha order by id"});
    plain.open();
    EXPECT_EQ(plain.recordCount(), kRows);
    EXPECT_EQ(half.heldRowCount(), held) << "the half-read query took no more rows";

    // A change and engine text: SQLite has half-read results read their rest first, so they
    // keep giving the rows as they were; a PostgreSQL cursor holds them on the server, and
    // psqlODBC has them all in the client.
    Query change;
    change.setSql({"insert into linha (id, nome) values (:id, 'Nova')"});
    // The new id sorts after every row that half has still to read, so a result that picked up the
    // insert would show it at the end of the walk.
    change.paramByName("id").setInteger(kRows + 1);
    change.execSql();
    // Row 2 lies behind the current position, among the rows already held. Going back to position
    // 1 below must still find it.
    session->execNative(QStringLiteral("DELETE FROM linha WHERE id = 2"));
    if (!isSqlite()) {
        EXPECT_EQ(half.heldRowCount(), held);
    }

    EXPECT_EQ(half.recNo(), 20);
    expectWalkFrom(half, 21, kRows);
    // Neither the inserted nor the deleted row may alter the count, and the walk to exactly kRows
    // has already ruled out one hiding the other.
    EXPECT_EQ(half.recordCount(), kRows);
    half.moveTo(1);
    EXPECT_EQ(half.field(0).asInteger(), 2);

    // The same text opened again sees the change.
    Query twin;
    openFrom(twin, 1);
    // One row came and one went, so the count is the same as before; it is the last id that shows
    // the change was seen.
    EXPECT_EQ(twin.recordCount(), kRows);
    twin.last();
    EXPECT_EQ(twin.field(0).asInteger(), kRows + 1);
}

TEST_P(QueryParameterReadingTest, TwoHalfReadQueriesSideBySide)
{
    Query a;
    Query b;
    openFrom(a, 1);
    openFrom(b, 2001);
    const qsizetype heldB = b.heldRowCount();
    // Ten rows past what is held forces a further fetch for a while b stays open in the middle of
    // its own result.
    a.moveTo(a.heldRowCount() + 10);
    EXPECT_EQ(a.field(0).asInteger(), a.recNo() + 1);
    EXPECT_EQ(b.heldRowCount(), heldB) << "moving one reads nothing of the other";
    EXPECT_EQ(b.field(0).asInteger(), 2001);

    a.first();
    qint64 expectedA = 1;
    qint64 expectedB = 2001;
    // b has 2000 rows fewer and ends first, so the last rounds read a alone. Until then the reads
    // alternate row by row, and a mix-up between the two results would break one of the sequences.
    while (!a.eof() || !b.eof()) {
        if (!a.eof()) {
            ASSERT_EQ(a.field(0).asInteger(), expectedA++);
            a.next();
        }
        if (!b.eof()) {
            ASSERT_EQ(b.field(0).asInteger(), expectedB++);
            b.next();
        }
    }
    EXPECT_EQ(expectedA, kRows + 1);
    EXPECT_EQ(expectedB, kRows + 1);
    EXPECT_EQ(a.recordCount(), kRows);
    EXPECT_EQ(b.recordCount(), kRows - 2000);
}

TEST_P(QueryParameterReadingTest, ClosedHalfReadItOpensAgain)
{
    Query q;
    openFrom(q, 1);
    q.moveTo(300);
    q.close();
    EXPECT_FALSE(q.isActive());
    EXPECT_EQ(q.heldRowCount(), 0);

    // Neither the text nor the parameter is set again: both outlast close, and reading starts over
    // at the first row.
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
    q.moveTo(300);
    q.close();
    q.paramByName("desde").setInteger(4990);
    q.open();
    expectWalkFrom(q, 4990, kRows);
    q.close();
    q.open();
    // Ids 4990 to 5000 inclusive, counted without walking the rows first.
    EXPECT_EQ(q.recordCount(), 11);
}

// Rows as the statement gives them with the value bound and with the value written in: the
// same columns, types and values.
TEST_P(QueryParameterReadingTest, ABoundValueGivesTheRowsOfTheValueWrittenIn)
{
    Query bound;
    bound.setSql({"select id, nome, id * 0.5 metade from linha where id between :de and :ate order by id"});
    bound.paramByName("de").setInteger(100);
    // A fractional bound against an integer column: 4400 is in and 4401 is out, giving 4400 - 100
    // + 1 = 4301 rows. Cutting the value to an integer would give the same count, but rounding it
    // up would not.
    bound.paramByName("ate").setFloat(4400.5);
    bound.open();
    Query written;
    written.setSql({"select id, nome, id * 0.5 metade from linha where id between 100 and 4400.5 order by id"});
    written.open();

    ASSERT_EQ(bound.fieldNames(), written.fieldNames());
    for (int c = 0; c < written.fieldCount(); ++c)
        EXPECT_EQ(bound.field(c).type(), written.field(c).type()) << c;
    // Asking for the counts also brings in the rows still unread, so the loop below can take any
    // row by index through heldValue.
    ASSERT_EQ(bound.recordCount(), written.recordCount());
    ASSERT_EQ(bound.recordCount(), 4301);
    for (qsizetype row = 0; row < written.recordCount(); ++row) {
        for (int c = 0; c < written.fieldCount(); ++c) {
            const QVariant b = bound.heldValue(row, c);
            const QVariant w = written.heldValue(row, c);
            // The type is compared on its own because QVariant can find numbers of different types
            // equal, such as an int 1 and a 64-bit 1.
            ASSERT_EQ(b.typeId(), w.typeId()) << row << ":" << c;
            ASSERT_EQ(b, w) << row << ":" << c;
        }
    }
}

TEST_P(QueryParameterReadingTest, ValuesOfEveryTypeTravelAsTheyAre)
{
    native(
        "CREATE TABLE valor (id INTEGER, inteiro INTEGER, quantia REAL, dia TEXT, texto TEXT)",
        "CREATE TABLE valor (id integer, inteiro bigint, quantia numeric(15,4), dia timestamp(0), texto varchar(40))");
    // Besides quotes and a backslash, the text holds $1 and ?, which look like parameter markers
    // and must travel as plain characters.
    const QString tricky = QStringLiteral("O'Brien \\ barra \"aspas\" $1 ?");
    Query insert;
    insert.setSql(
        {"insert into valor (id, inteiro, quantia, dia, texto) values (:id, :inteiro, :quantia, :dia, :texto)"});
    const struct {
        int id;
        std::optional<qint64> inteiro;
        double quantia;
        QDateTime dia;
        QString texto;
    } rows[] = {
        {1, 7, 2.5, QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QStringLiteral("simples")},
        {2, -9000000000LL, 0.125, QDateTime(QDate(2026, 3, 2), QTime(14, 30, 5)), tricky},
        {3, std::nullopt, 1234.5678, QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59)), QStringLiteral("outro")},
    };
    for (const auto &r : rows) {
        insert.paramByName("id").setInteger(r.id);
        // The null is bound with a type, and every parameter is set in each round, so nothing
        // carries over from the row before.
        if (r.inteiro)
            insert.paramByName("inteiro").setInteger(*r.inteiro);
        else
            insert.paramByName("inteiro").setNull(Param::Type::Integer);
        insert.paramByName("quantia").setFloat(r.quantia);
        insert.paramByName("dia").setDate(r.dia);
        insert.paramByName("texto").setText(r.texto);
        insert.execSql();
    }

    // Each condition is chosen so that a distorted value changes the ids. For example, row 1 is
    // dated exactly midnight on 1 March, so "dia < :v" with that moment must leave it out and keep
    // only row 3, one second earlier. Comparing with a null text is never true, hence the empty
    // list.
    const struct {
        const char *what;
        const char *condition;
        std::function<void(Param &)> bind;
        QList<qint64> ids;
    } cases[] = {
        {"integer", "inteiro = :v", [](Param &p) { p.setInteger(7); }, {1}},
        {"negative beyond 32 bits", "inteiro < :v", [](Param &p) { p.setInteger(-5000000000LL); }, {2}},
        {"null", "nvl(inteiro, -1) = nvl(:v, -1)", [](Param &p) { p.setNull(Param::Type::Integer); }, {3}},
        {"float with a fraction", "quantia > :v", [](Param &p) { p.setFloat(0.1250001); }, {1, 3}},
        {"float, exactly", "quantia = :v", [](Param &p) { p.setFloat(1234.5678); }, {3}},
        {"date with a time", "dia >= :v", [&](Param &p) { p.setDate(rows[1].dia); }, {2}},
        {"date at midnight", "dia < :v", [](Param &p) { p.setDate(QDateTime(QDate(2026, 3, 1), QTime(0, 0))); }, {3}},
        {"text with quotes and a backslash", "texto = :v", [&](Param &p) { p.setText(tricky); }, {2}},
        {"null text", "texto = :v", [](Param &p) { p.setNull(Param::Type::Text); }, {}},
    };
    for (const auto &c : cases) {
        Query q;
        q.setSql({QStringLiteral("select id from valor where %1 order by id").arg(QLatin1String(c.condition))});
        c.bind(q.paramByName("v"));
        q.open();
        QList<qint64> ids;
        for (; !q.eof(); q.next())
            ids << q.field(0).asInteger();
        EXPECT_EQ(ids, c.ids) << c.what;
    }

    // A value sent back as the statement's own column.
    Query echo;
    // In the select list no column stands beside the parameters to suggest a type, so what comes
    // back depends on how each was bound. The condition on id just limits the result to one row.
    echo.setSql({"select :texto t, :inteiro i, :real r, :dia d from valor where id = :id"});
    echo.paramByName("id").setInteger(1);
    echo.paramByName("texto").setText(tricky);
    echo.paramByName("inteiro").setInteger(-9000000000LL);
    // The sum is 0.30000000000000004 as a double, so sending it with too few digits would bring
    // back 0.3 and fail the exact comparison.
    echo.paramByName("real").setFloat(0.1 + 0.2);
    echo.paramByName("dia").setDate(rows[1].dia);
    echo.open();
    EXPECT_EQ(echo.fieldByName("t").asString(), tricky);
    EXPECT_EQ(echo.fieldByName("i").asInteger(), -9000000000LL);
    EXPECT_EQ(echo.fieldByName("r").asFloat(), 0.1 + 0.2) << "the float's every digit";
    EXPECT_EQ(echo.fieldByName("d").asDateTime(), text::dateTime(rows[1].dia.date(), rows[1].dia.time()));
}

TEST_P(QueryParameterReadingTest, AStatementTheServerRefusesFailsToOpenWithTheServersMessage)
{
    Query bound;
    bound.setSql({"select nome from linha where coluna_que_nao_existe = :id"});
    bound.paramByName("id").setInteger(1);
    Query written;
    written.setSql({"select nome from linha where coluna_que_nao_existe = 1"});
    const QString boundMessage = messageOf([&] { bound.open(); });
    EXPECT_TRUE(boundMessage.contains("coluna_que_nao_existe", Qt::CaseInsensitive)) << boundMessage.toStdString();
    // The two texts differ only in the bound value, so the messages must match in full, not merely
    // both name the column.
    EXPECT_EQ(boundMessage, messageOf([&] { written.open(); }));
    EXPECT_FALSE(bound.isActive());

    // The session goes on, and the query opens once its text is right.
    bound.setSql({"select nome from linha where id = :id"});
    bound.paramByName("id").setInteger(3);
    // On PostgreSQL a failed statement leaves an open transaction refusing further ones until it
    // is rolled back, so this also shows that the two failures left the session usable.
    bound.open();
    EXPECT_EQ(bound.field(0).asString(), "Linha 3");
}

KORVA_INSTANTIATE_ENGINES_AND_ODBC(QueryParameterReadingTest);

} // namespace
