// A session whose waits on the server go through a Waiting: the statement runs on the wait's
// thread, and the wait's cancel stops it and nothing else, on every engine and through ODBC.

#include "LinhaTest.h"
#include "platform/core/CallAside.h"
#include "platform/core/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"

#include <QSqlError>
#include <QSqlQuery>
#include <chrono>
#include <thread>

using namespace korva;
using namespace korva::db;
using korva::test::LinhaTest;

namespace {

class SessionWaitTest : public LinhaTest {
protected:
    // A wait that runs the call on a thread of its own and, when `cancelling`, cancels it over
    // and over until it returns (the first may come before the server runs it). `whileAway`
    // runs on this thread while the call is away.
    Session::Wait waitThat(bool cancelling, std::function<void()> whileAway = {})
    {
        return [this, cancelling, whileAway](const std::function<void()> &call, const std::function<void()> &cancel) {
            CallAside aside(call);
            if (whileAway)
                whileAway();
            while (!aside.done()) {
                if (cancelling)
                    cancel();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            aside.join();
            ++waits;
            aside.finish();
        };
    }

    // Runs for a long time unless it is stopped: long enough for a cancel that did not work to
    // show as a statement that ended well.
    QString longStatement() const
    {
        return isSqlite() ? QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                           "WHERE x < 1000000000) SELECT count(*) FROM c")
                          : QStringLiteral("SELECT pg_sleep(30)");
    }

    int waits = 0;
};

TEST_P(SessionWaitTest, ACancelStopsTheStatementRunningAndNothingElse)
{
    // A result half read beside it (SQLite keeps it so; the others read it all first).
    Query half;
    half.setSql({"select id, nome from linha order by id"});
    half.open();
    {
        const Session::Waiting waiting(*session, waitThat(true, [&] {
            EXPECT_THROW(session->prepareToRun(), DatabaseError) << "the connection is the other thread's";
        }));
        // As a query opens it: SQLite leaves the half-read result as it is.
        QSqlQuery &q = session->prepared(longStatement());
        EXPECT_THROW(session->run(q), Abort);
    }
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(half.recordCount(), korva::test::kLinhas);
    half.last();
    EXPECT_EQ(half.fieldByName("nome").asString(), QStringLiteral("Linha %1").arg(korva::test::kLinhas));

    // The session goes on as before, with no cancel left over.
    Query count;
    count.setSql({"select count(*) as n from linha"});
    count.open();
    EXPECT_EQ(count.field(0).asInteger(), korva::test::kLinhas);
}

TEST_P(SessionWaitTest, WithoutACancelTheStatementGivesItsRowsOrItsOwnError)
{
    const Session::Wait wait = waitThat(false);
    Query q;
    q.setSql({"select id, nome from linha where id >= :primeiro order by id"});
    q.paramByName("primeiro").setInteger(4990);
    q.open(wait);
    EXPECT_GE(waits, 1);
    EXPECT_EQ(q.recordCount(), 11);
    EXPECT_EQ(q.fieldByName("nome").asString(), QStringLiteral("Linha 4990"));

    Query failing;
    failing.setSql({"select id from tabela_que_nao_existe"});
    try {
        failing.open(wait);
        ADD_FAILURE() << "no failure";
    } catch (const Abort &) {
        ADD_FAILURE() << "a failure taken for a cancel";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("tabela_que_nao_existe"), Qt::CaseInsensitive))
            << e.message().toStdString();
    }
    EXPECT_FALSE(failing.isActive());

    // A failure while the statement runs on the wait's thread (the one above failed as it was
    // prepared, on this one).
    {
        const Session::Waiting waiting(*session, wait);
        QSqlQuery &running = session->prepared(isSqlite() ? QStringLiteral("SELECT abs(-9223372036854775807 - 1)")
                                                          : QStringLiteral("SELECT 1 / (random() * 0)::integer"));
        const int before = waits;
        EXPECT_FALSE(session->run(running));
        EXPECT_EQ(waits, before + 1);
        const QString text = running.lastError().text();
        EXPECT_TRUE(text.contains(isSqlite() ? QStringLiteral("overflow") : QStringLiteral("division by zero")))
            << text.toStdString();
    }
}

} // namespace

KORVA_INSTANTIATE_ENGINES_AND_ODBC(SessionWaitTest);
