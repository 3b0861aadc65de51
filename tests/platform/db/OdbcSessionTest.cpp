// What QODBC does otherwise than QPSQL on the same PostgreSQL database, and what the database
// layer makes of it: each case runs a statement on a native session and on an ODBC one, side by
// side, and expects the same from both.

#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Watchdog.h"
#include "support/ServerLog.h"
#include "support/TestServers.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace korva;
using namespace korva::db;
using korva::test::Engine;
using korva::test::ServerLog;

namespace {

// Holds a native and an ODBC session on the same PostgreSQL database, each adopted by a component
// of its own. A query picks its driver by alias, "Nativo" or "Odbc", so the same SQL can be run on
// both and the results compared. Tables are made through the native session and read through
// either.
class OdbcSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = test::freshServer(Engine::PostgreSQL);
        native = Session::open(server.address, server.adminUser, server.adminPassword);
        odbc = Session::open(test::odbcAddress(server), server.adminUser, server.adminPassword);
        nativeDb = std::make_unique<Database>(QStringLiteral("Nativo"));
        nativeDb->setHandle(native.get());
        odbcDb = std::make_unique<Database>(QStringLiteral("Odbc"));
        odbcDb->setHandle(odbc.get());
    }
    void TearDown() override
    {
        // The components only borrow their sessions, so they go first, in the reverse order of
        // SetUp().
        odbcDb.reset();
        nativeDb.reset();
        odbc.reset();
        native.reset();
    }

    // The message of the DatabaseError `failing` throws with the alias of each session. psqlODBC
    // does not pass on the server's CONTEXT lines (where in a function it failed): the native
    // message goes without them.
    static std::pair<QString, QString> messages(const std::function<void(const QString &alias)> &failing)
    {
        std::pair<QString, QString> both;
        // Pairs each alias with the half of the result its message goes into. If nothing is
        // thrown, that half stays empty and the failure is recorded, but the other alias is still
        // tried.
        for (auto [alias, message] :
             {std::pair{QStringLiteral("Nativo"), &both.first}, std::pair{QStringLiteral("Odbc"), &both.second}}) {
            try {
                failing(alias);
                ADD_FAILURE() << alias.toStdString() << ": no DatabaseError";
            } catch (const DatabaseError &e) {
                *message = e.message();
            }
        }
        // Takes out the line break before the word as well, so no blank line stays behind; the
        // pattern ends at the next line break and leaves the rest of the message alone.
        both.first.remove(QRegularExpression(QStringLiteral("\nCONTEXT: [^\n]*")));
        return both;
    }

    test::TestServer server;
    std::unique_ptr<Session> native;
    std::unique_ptr<Session> odbc;
    std::unique_ptr<Database> nativeDb;
    std::unique_ptr<Database> odbcDb;
};

TEST_F(OdbcSessionTest, TheDataSourceLeadsToThePostgreSqlDialect)
{
    // Dialect and driver are separate answers: the SQL is PostgreSQL's although the connection
    // goes through ODBC. There is then no libpq connection to hand out, and execPostgres() must
    // raise an error.
    EXPECT_EQ(odbc->dialect(), Dialect::PostgreSQL);
    EXPECT_EQ(odbc->driver(), Driver::Odbc);
    EXPECT_EQ(odbc->libpqConnection(), nullptr);
    EXPECT_EQ(odbc->sqliteConnection(), nullptr);
    EXPECT_EQ(odbc->server(), test::odbcAddress(server));
    EXPECT_THROW(odbc->execPostgres(QStringLiteral("SELECT 1"), {}), DatabaseError);
}

TEST_F(OdbcSessionTest, EveryColumnTypeReadsAsOnTheNativeDriver)
{
    native->execNative(QStringLiteral(
        "CREATE TABLE tipo (pequeno smallint, inteiro integer, grande bigint, quantia numeric(18,4), real8 float8,"
        " dia date, momento timestamp(0), curto varchar(10), longo text, bytes bytea)"));
    // The first row has values that a careless conversion would change: -9000000000 does not fit
    // in 32 bits, 0.1 has no exact binary form, the long text has 9000 characters and the bytes
    // include a zero. The second row is NULL in each column, so the null of each type is compared
    // too.
    native->execNative(QStringLiteral(
        "INSERT INTO tipo VALUES (-7, 123456, -9000000000, 1234.5678, 0.1, '2024-02-29', '2024-03-01 13:45:59',"
        " 'abc', repeat('x', 9000), '\\x00ff10'), (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"));
    Query nativo(QStringLiteral("Nativo"));
    Query viaOdbc(QStringLiteral("Odbc"));
    for (Query *q : {&nativo, &viaOdbc}) {
        // The window functions add computed columns, whose types come from the expression and not
        // from the table. PostgreSQL sorts NULL last in ascending order, so row 0 is the filled
        // one on both drivers.
        q->setSql({"select t.*, count(*) over () conta, sum(quantia) over () soma from tipo t order by pequeno"});
        q->open();
    }
    // Has to hold before the loop, which uses one column index for both queries.
    ASSERT_EQ(viaOdbc.fieldNames(), nativo.fieldNames());
    ASSERT_EQ(viaOdbc.recordCount(), 2);
    for (int c = 0; c < nativo.fieldCount(); ++c) {
        EXPECT_EQ(viaOdbc.field(c).type(), nativo.field(c).type()) << nativo.field(c).name().toStdString();
        for (qsizetype row = 0; row < 2; ++row) {
            const QVariant n = nativo.heldValue(row, c);
            const QVariant o = viaOdbc.heldValue(row, c);
            EXPECT_EQ(o.isNull(), n.isNull()) << row << " " << nativo.field(c).name().toStdString();
            // QVariant can call values of different numeric types equal, so the type is compared
            // separately from the value.
            EXPECT_EQ(o.typeId(), n.typeId()) << row << " " << nativo.field(c).name().toStdString();
            EXPECT_EQ(o, n) << row << " " << nativo.field(c).name().toStdString();
        }
    }
}

TEST_F(OdbcSessionTest, FailuresCarryTheServersTextAsTheNativeDriverGivesIt)
{
    native->execNative(QStringLiteral("CREATE TABLE unico (id integer PRIMARY KEY)"));
    native->execNative(QStringLiteral("INSERT INTO unico VALUES (1)"));
    native->execNative(QStringLiteral("CREATE FUNCTION recusa(motivo text) RETURNS integer LANGUAGE plpgsql AS"
                                      " $$ BEGIN RAISE EXCEPTION 'Recusado: %', motivo; END $$"));
    // The failures arise at different stages: some while the statement is parsed, others only as
    // it runs, as with id 1, where 1 / (1 - 1) divides by zero. "exec" marks the one statement
    // that returns no rows and so goes through execSql().
    const struct {
        const char *what;
        const char *sql;
        bool exec;
    } cases[] = {
        {"unknown column", "select coluna_que_nao_existe from unico", false},
        {"division by zero in a row", "select 1 / (id - 1) from unico", false},
        {"a function's own message", "select recusa('sem permissão; tente \"outra\"') from dual", false},
        {"a key that is there", "insert into unico (id) values (1)", true},
        {"syntax", "select from where", false},
    };
    for (const auto &c : cases) {
        const auto [nativeMessage, odbcMessage] = messages([&](const QString &alias) {
            Query q(alias);
            q.setSql({QString::fromUtf8(c.sql)});
            if (c.exec)
                q.execSql();
            else
                q.open();
        });
        EXPECT_FALSE(nativeMessage.isEmpty()) << c.what;
        EXPECT_EQ(odbcMessage.toStdString(), nativeMessage.toStdString()) << c.what;
    }
    // The same with a bound value, which goes another way on each driver.
    const auto [nativeMessage, odbcMessage] = messages([](const QString &alias) {
        Query q(alias);
        q.setSql({"select recusa(:motivo) from dual"});
        q.paramByName("motivo").setText(QStringLiteral("valor ligado"));
        q.open();
    });
    // Shows that the bound value reached the function; two equal messages about some other failure
    // would satisfy the comparison below.
    EXPECT_TRUE(nativeMessage.contains(QStringLiteral("Recusado: valor ligado"))) << nativeMessage.toStdString();
    EXPECT_EQ(odbcMessage.toStdString(), nativeMessage.toStdString());
}

TEST_F(OdbcSessionTest, InterruptingCancelsTheRunningStatementAndEveryLaterOne)
{
    const QString reason = QStringLiteral("the report took longer than 1 s");
    Query backend(QStringLiteral("Odbc"));
    // Asks for the server process first: once interrupted, this session answers nothing more, and
    // the number is needed to find it in the activity view and in the log.
    backend.setSql({"select pg_backend_pid() from dual"});
    backend.open();
    const int pid = backend.field(0).asInteger();
    backend.close();
    Query slow(QStringLiteral("Odbc"));
    slow.setSql({"select pg_sleep(:segundos) from dual"});
    // Longer than the session's own limit: the server says which of the two ended it.
    slow.paramByName("segundos").setInteger(3600);
    // 20000 ms is the fallback. The interrupt is due after 500 ms and the sleep would last 3600 s,
    // so if cancelling fails the server ends the statement after 20 s, and the test fails without
    // hanging for an hour.
    odbc->execNative(QStringLiteral("SET statement_timeout = 20000"));
    ServerLog log;
    try {
        // open() blocks this thread, so the interrupt has to come from the watchdog while the
        // statement is running.
        const Watchdog watchdog(std::chrono::milliseconds(500), [&] { odbc->interrupt(reason); });
        slow.open();
        FAIL() << "the statement ran to its end";
    } catch (const DatabaseError &e) {
        // The caller sees the reason given to interrupt(), not the server's words about a
        // cancelled statement.
        EXPECT_EQ(e.message(), reason);
    }
    Query later(QStringLiteral("Odbc"));
    later.setSql({"select 1 from dual"});
    try {
        later.open();
        FAIL() << "a later statement ran";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.message(), reason);
    }
    // The server has no statement of that session left running.
    Query running(QStringLiteral("Nativo"));
    // Asked over the native session, since the interrupted one refuses every statement.
    running.setSql({"select count(*) from pg_stat_activity where pid = :pid and state = 'active'"});
    running.paramByName("pid").setInteger(pid);
    running.open();
    EXPECT_EQ(running.field(0).asInteger(), 0);
    const QString written = log.written();
    // The exception alone would also fit a client that merely stopped waiting. The log line for
    // this process proves that the cancel reached the server, and the check after it that the time
    // limit was not what ended the statement.
    EXPECT_TRUE(
        written.contains(ServerLog::line(pid, QStringLiteral("ERROR:  canceling statement due to user request"))))
        << "the cancel did not stop the statement";
    EXPECT_FALSE(
        written.contains(ServerLog::line(pid, QStringLiteral("ERROR:  canceling statement due to statement timeout"))));
}

// QODBC would write the login into the connection text as it stands, where a ";" starts a key.
TEST_F(OdbcSessionTest, APasswordWithSeparatorsLogsInAndOneThatCannotTravelIsRefused)
{
    // Roles belong to the whole server and not to one database, so the process number keeps test
    // programs running at the same time apart.
    const QString role = QStringLiteral("korva_odbc_%1").arg(QCoreApplication::applicationPid());
    // Written unquoted into a connection text, this would end at the first ";" as the password
    // "a", and the next key would select the database postgres.
    const QString password = QStringLiteral("a;Database=postgres;b={c");
    native->execNative(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    native->execNative(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, password));
    {
        auto session = Session::open(test::odbcAddress(server), role, password);
        Database db(QStringLiteral("Papel"));
        db.setHandle(session.get());
        Query q(QStringLiteral("Papel"));
        q.setSql({"select current_user u, current_database() d from dual"});
        q.open();
        EXPECT_EQ(q.fieldByName("u").asString(), role);
        // The path of the address is "/" and the database name; mid(1) drops the slash. Being
        // connected to that database shows that the "Database=" in the password was not taken as a
        // key.
        EXPECT_EQ(q.fieldByName("d").asString(), QUrl(server.address).path().mid(1)) << "the password added no key";
    }
    // The role's password now holds a "}": right, yet it cannot travel. The refusal comes before
    // any connection is tried, so a data source that does not exist gives it too.
    const QString unsent = QStringLiteral("x}y");
    native->execNative(QStringLiteral("ALTER ROLE %1 PASSWORD '%2'").arg(role, unsent));
    // Qt keeps its connections in one register for the whole process and promises no order for the
    // names, so they are sorted before lists are compared.
    const auto connectionNames = [] {
        QStringList names = QSqlDatabase::connectionNames();
        names.sort();
        return names;
    };
    // Taken after the block above has ended its session, so that one does not count in the
    // comparison.
    const QStringList connections = connectionNames();
    // The second source does not exist, so trying to connect to it would give another error;
    // getting the same text for both shows that the password is looked at first.
    for (const QString &address : {test::odbcAddress(server), QStringLiteral("odbc:DSN=korva_no_such_source")}) {
        SCOPED_TRACE(address.toStdString());
        try {
            Session::open(address, role, unsent);
            ADD_FAILURE() << "opened";
        } catch (const DatabaseError &e) {
            EXPECT_EQ(e.message().toStdString(), "An ODBC password cannot hold the character \"}\"");
        }
        // Also catches a connection that was registered and left behind although the login was
        // refused.
        EXPECT_EQ(connectionNames(), connections) << "a connection was made for the refused login";
    }
    // The role would outlive this test's database, being the server's, so it is removed by name.
    native->execNative(QStringLiteral("DROP ROLE %1").arg(role));
}

} // namespace
