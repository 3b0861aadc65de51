#include "StandInTest.h"

#include "platform/core/Error.h"

#include "platform/db/SqlText.h"
#include "support/ServerLog.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <functional>
#include <optional>

using namespace korva;
using korva::standin::Content;
using korva::test::StandInTest;

namespace {

class ServerObjectsTest : public StandInTest {
protected:
    // An override replaces the base SetUp, so it is called here by hand. Each test then starts
    // from a schema without rows and inserts what it needs.
    void SetUp() override
    {
        StandInTest::SetUp();
        createStandIn(Content::Empty);
    }

    // Passes only the company; the function takes the user from the session behind alias. The
    // answer is 1 for a listed company and 0 otherwise.
    qint64 permission(const QString &alias, int company)
    {
        return value(alias, {"select KORVA.PERMISSAO_EMPRESA(:c) P from dual"},
                     [company](db::Query &q) { q.paramByName("c").setFloat(company); })
            .toLongLong();
    }
    // Returns the variant itself, so that a test can tell a session with no company set, which
    // gives null, from a number.
    QVariant company(const QString &alias)
    {
        return value(alias, {"select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual"});
    }
    // Sets the company for the session behind alias; company() reads it back from the same
    // session.
    void setCompany(const QString &alias, double code)
    {
        exec(alias, {"BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"},
             [code](db::Query &q) { q.paramByName("empresa").setFloat(code); });
    }
    // Gives each row as NAME=C_VALUE, in the order of n_value. In LIKE the asterisks are ordinary
    // characters and only % is a wildcard, so a name such as OUTRO is not listed.
    QStringList sessionRows(const QString &alias)
    {
        db::Query q(alias);
        q.setSql({"select * from korva.korva_session where name like '*BDE*%' order by n_value"});
        QStringList rows;
        for (q.open(); !q.eof(); q.next())
            rows << q.fieldByName("NAME").asString() + "=" + q.fieldByName("C_VALUE").asString();
        return rows;
    }
    // Leaves the column sessao out of the insert, so the database has to fill in which session
    // wrote the row.
    void writeSessionRow(const QString &alias, const QString &name, const QString &value, int order)
    {
        exec(alias, {"insert into korva.korva_session (name, c_value, n_value) values (:n, :c, :o)"},
             [&](db::Query &q) {
                 q.paramByName("n").setText(name);
                 q.paramByName("c").setText(value);
                 q.paramByName("o").setInteger(order);
             });
    }
};

TEST_P(ServerObjectsTest, UserIsTheLoginInCapitalsAndSeesTheCompaniesListedForIt)
{
    connect("maria", "MARIA");
    connect("joao", "JOAO");
    // After the users: making a user gives it the demo's permissions.
    adminExec("DELETE FROM korva.usuario_empresa");
    adminExec("INSERT INTO korva.usuario_empresa (usuario, codigo_empresa) VALUES ('MARIA', 1), ('MARIA', 3), "
              "('JOAO', 2)");
    EXPECT_EQ(value("maria", {"select USER from dual"}).toString(), "MARIA");
    EXPECT_EQ(value("joao", {"select USER from dual"}).toString(), "JOAO");

    // Company 2 is listed for JOAO but not for MARIA, and company 1 the other way round, so an
    // answer that ignored the user would fail. Company 0 is listed for nobody.
    const struct {
        const char *alias;
        int company;
        qint64 expected;
    } cases[] = {
        {"maria", 1, 1}, {"maria", 2, 0}, {"maria", 3, 1}, {"maria", 0, 0}, {"joao", 2, 1}, {"joao", 1, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(permission(c.alias, c.company), c.expected) << c.alias << " " << c.company;

    // Answers follow changes at once, also in a statement that asks row after row (SQLite
    // keeps answers per connection): another session's, and the session's own before it
    // commits.
    adminExec("INSERT INTO korva_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'A'), (2, 'B'), (3, 'C')");
    // Calls the function in the WHERE clause, once per company row within a single statement,
    // where permission() asks just once.
    const auto listed = [] {
        db::Query q("maria");
        q.setSql({"select codigo_empresa from korva_fis.empresa where KORVA.PERMISSAO_EMPRESA(codigo_empresa) = 1",
                  "order by codigo_empresa"});
        QList<qint64> codes;
        for (q.open(); !q.eof(); q.next())
            codes << q.field(0).asInteger();
        return codes;
    };
    EXPECT_EQ(listed(), QList<qint64>({1, 3}));
    adminExec("INSERT INTO korva.usuario_empresa (usuario, codigo_empresa) VALUES ('MARIA', 2)");
    EXPECT_EQ(listed(), QList<qint64>({1, 2, 3}));
    EXPECT_EQ(permission("maria", 2), 1);
    // Tries a change the session has not committed. Deleting the row for company 3 must turn the
    // answer to 0 at once, and undoing the delete must turn it back to 1, so an answer kept from
    // before either step would show.
    if (isSqlite()) {
        exec("maria", {"savepoint antes"});
        exec("maria", {"delete from korva.usuario_empresa where usuario = 'MARIA' and codigo_empresa = 3"});
        EXPECT_EQ(permission("maria", 3), 0);
        EXPECT_EQ(listed(), QList<qint64>({1, 2}));
        // ROLLBACK TO undoes the delete but leaves the savepoint open, and RELEASE then closes it.
        // The other order would keep the delete.
        exec("maria", {"rollback to antes"});
        exec("maria", {"release antes"});
        EXPECT_EQ(permission("maria", 3), 1);
    }
}

TEST_P(ServerObjectsTest, ErrorMessageIsThatOfTheLongestExcerptFoundElseTheTextItself)
{
    // The eight bound values form four pairs, excerpt then message. ORA-20001 has a null message,
    // and "nunca" is expected in none of the cases.
    adminExec("INSERT INTO korva.mensagem_erro (trecho, mensagem) VALUES (?, ?), (?, ?), (?, ?), (?, ?)",
              {"ORA-00001", QString::fromUtf8("Registro já cadastrado."),
               "ORA-00001: unique constraint (KORVA_MAT.PK_NOTA)", QString::fromUtf8("Nota já existe."), "ORA-20001",
               QVariant(), "", "nunca"});
    connect("maria", "MARIA");
    // The first failure contains both ORA-00001 excerpts and gets the longer one's message; the
    // second names PK_ITEM, so only the short one fits. An excerpt may stand anywhere in the text,
    // also after a line break, but its case counts: the text with "ora-00001" comes back
    // unchanged.
    const struct {
        const char *failure;
        QVariant expected;
    } cases[] = {
        {"ORA-00001: unique constraint (KORVA_MAT.PK_NOTA) violated", QString::fromUtf8("Nota já existe.")},
        {"ORA-00001: unique constraint (KORVA_MAT.PK_ITEM) violated", QString::fromUtf8("Registro já cadastrado.")},
        {"Linha 1\nerro ORA-00001 na linha 2", QString::fromUtf8("Registro já cadastrado.")},
        {"ora-00001 em minúsculas", QString::fromUtf8("ora-00001 em minúsculas")},
        {"Falha sem trecho conhecido", "Falha sem trecho conhecido"},
        {"ORA-20001: período fechado", QVariant()}, // an excerpt whose message is null
    };
    for (const auto &c : cases) {
        const QString failure = QString::fromUtf8(c.failure);
        const QVariant shown = value("maria", {"select korva.pkg_erro.mensagem_erro(:1) mensagem from dual"},
                                     [&](db::Query &q) { q.paramByName("1").setText(failure); });
        // Compared apart from the text, because toString gives an empty string for null too.
        EXPECT_EQ(shown.isNull(), c.expected.isNull()) << c.failure;
        EXPECT_EQ(shown.toString(), c.expected.toString()) << c.failure;
    }
}

TEST_P(ServerObjectsTest, GravaCopiesThePendingInconsistenciesAndZeraEmptiesThem)
{
    adminExec("INSERT INTO korva_fis.inconsistencia_pendente (codigo_empresa, data, chave, especie, documento, "
              "descricao_erro) VALUES (1, '2024-03-15 00:00:00', 7, 'NFE', '000123', 'Conta não informada'), "
              "(2, '2024-03-15 00:00:00', 8, 'CTE', '000124', NULL)");
    connect("maria", "MARIA");
    // No commas between these literals, so the compiler joins them into a single line of SQL.
    const QStringList grava{"BEGIN"
                            "  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;"
                            "END;"};
    exec("maria", grava);

    db::Query list("maria");
    list.setSql({"select i.*,", "       substr(i.descricao_erro, 1, 250) descricao",
                 "  from korva_fis.inconsistencia_contabilizacao i", "order by i.data,", "         i.especie", " "});
    // Both rows have the same date, so especie decides the order: CTE, the row of company 2 with
    // the null description, comes before NFE.
    list.open();
    ASSERT_EQ(list.recordCount(), 2);
    EXPECT_EQ(list.fieldByName("ESPECIE").asString(), "CTE");
    EXPECT_TRUE(list.fieldByName("DESCRICAO_ERRO").isNull());
    list.next();
    EXPECT_EQ(list.fieldByName("CODIGO_EMPRESA").asInteger(), 1);
    EXPECT_EQ(list.fieldByName("DATA").asDateTime(), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    EXPECT_EQ(list.fieldByName("CHAVE").asInteger(), 7);
    EXPECT_EQ(list.fieldByName("DOCUMENTO").asString(), "000123");
    EXPECT_EQ(list.fieldByName("DESCRICAO").asString(), QString::fromUtf8("Conta não informada"));
    // Ends the read before the same connection writes to the table again.
    list.close();

    // A copy: the pending rows stay until zera_inconsistencia.
    exec("maria", grava);
    // The second run copies the same two pending rows once more, 2 + 2 = 4, while the pending
    // table stays at 2.
    EXPECT_EQ(adminCount("korva_fis.inconsistencia_contabilizacao"), 4);
    EXPECT_EQ(adminCount("korva_fis.inconsistencia_pendente"), 2);
    // One block with two effects: the procedure empties the pending rows, and the DELETE, in
    // Oracle's form without FROM, removes the copies.
    exec("maria", {"BEGIN"
                   "  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
                   "  DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;"
                   "END;"});
    EXPECT_EQ(adminCount("korva_fis.inconsistencia_contabilizacao"), 0);
    EXPECT_EQ(adminCount("korva_fis.inconsistencia_pendente"), 0);
}

TEST_P(ServerObjectsTest, SysdateIsTheLocalClockPlusTheOffsetInWholeSeconds)
{
    connect("maria", "MARIA");
    // Asks the server anew at each call, so the second reading can pick up the offset inserted in
    // between.
    const auto sysdate = [this] { return value("maria", {"SELECT SYSDATE \"Data\" FROM DUAL"}).toDateTime(); };
    // Generous bounds: they only tell "now" from "three days on".
    constexpr qint64 kSlack = 600;
    // The offset table is still empty at this point, which has to count as no offset at all.
    const QDateTime plain = sysdate();
    EXPECT_LE(std::abs(plain.secsTo(QDateTime::currentDateTime())), kSlack);
    EXPECT_EQ(plain.time().msec(), 0);

    // 259200 seconds are 3 * 86400, that is three days, far outside the ten minutes that kSlack
    // allows.
    adminExec("INSERT INTO korva.desvio_relogio (segundos) VALUES (259200)");
    EXPECT_LE(std::abs(sysdate().secsTo(QDateTime::currentDateTime().addDays(3))), kSlack);
}

TEST_P(ServerObjectsTest, CurrentCompanyBelongsToEachSession)
{
    // Both aliases sign in as the same user. A company kept per user would let the 5 set through b
    // replace the 2 set through a.
    connect("a", "MARIA");
    connect("b", "MARIA");
    EXPECT_TRUE(company("a").isNull());
    setCompany("a", 2);
    setCompany("b", 5);
    EXPECT_EQ(company("a").toDouble(), 2);
    EXPECT_EQ(company("b").toDouble(), 5);
    // Changing a company that is already set must replace it in this session and leave the other
    // one at 5.
    setCompany("a", 3.0);
    EXPECT_EQ(company("a").toDouble(), 3);
    EXPECT_EQ(company("b").toDouble(), 5);
}

TEST_P(ServerObjectsTest, SessionRowsAreSeenAndDeletedOnlyByTheSessionThatWroteThem)
{
    // Two sessions of one user and one of another, so that rows kept by user and rows kept by
    // session give different results.
    connect("a", "MARIA");
    connect("b", "MARIA");
    connect("c", "JOAO");
    // Written with n_value 2 before the row with n_value 1, so the expected list follows n_value
    // and not the order of writing.
    writeSessionRow("a", "*BDE*SERVER NAME", "X", 2);
    writeSessionRow("a", "*BDE*LANGUAGE", "3", 1);
    writeSessionRow("b", "*BDE*LANGUAGE", "2", 1);
    // Its name does not fit the '*BDE*%' pattern, so it is missing from the lists and has to
    // survive the delete below.
    writeSessionRow("a", "OUTRO", "fica", 3);

    EXPECT_EQ(sessionRows("a"), QStringList({"*BDE*LANGUAGE=3", "*BDE*SERVER NAME=X"}));
    EXPECT_EQ(sessionRows("b"), QStringList({"*BDE*LANGUAGE=2"}));
    EXPECT_TRUE(sessionRows("c").isEmpty());

    exec("a", {"delete korva.korva_session where name like '*BDE*%'"});
    EXPECT_TRUE(sessionRows("a").isEmpty());
    // Has no WHERE, yet must find only this session's remaining row, although the row written by b
    // is still in the table.
    EXPECT_EQ(value("a", {"select c_value from korva.korva_session"}).toString(), "fica");
    EXPECT_EQ(sessionRows("b"), QStringList({"*BDE*LANGUAGE=2"}));

    exec("b", {"update korva.korva_session set c_value = '1' where name = '*BDE*LANGUAGE'"});
    EXPECT_EQ(sessionRows("b"), QStringList({"*BDE*LANGUAGE=1"}));
}

// An ordinary user who knows another session's name (pg_stat_activity shows every backend's
// process id and start time) tries to reach its rows: plainly, and by making the name
// function answer that name through objects of its own in pg_temp, which comes first in
// every search path unless a function fixes its own.
class SessionPrivacyTest : public ServerObjectsTest {
protected:
    // Counts as administrator, who sees the rows of other sessions, and finds them by their value.
    // An update that reached them would write 'trocado' and a delete would remove them, so either
    // one lowers the count.
    qint64 victimRows()
    {
        return adminValue("SELECT COUNT(*) FROM korva.korva_session WHERE c_value = 'segredo'").toLongLong();
    }
    // Expects that "intruso" has no rows of its own and that "vitima" has written exactly two. The
    // update and the delete have no WHERE and so aim at whatever the session can reach; they are
    // expected to run without error and change nothing.
    void expectNothingOfTheVictim(const char *when)
    {
        // Adds the stage to failure messages, since the test calls this method twice.
        SCOPED_TRACE(when);
        EXPECT_EQ(value("intruso", {"select count(*) from korva.korva_session"}).toLongLong(), 0);
        EXPECT_TRUE(sessionRows("intruso").isEmpty());
        exec("intruso", {"update korva.korva_session set c_value = 'trocado'"});
        exec("intruso", {"delete korva.korva_session"});
        EXPECT_EQ(victimRows(), 2);
    }
};

TEST_P(SessionPrivacyTest, AnOrdinaryUserReachesNoRowOfAnotherSessionEvenByShadowingTypesAndCasts)
{
    connect("vitima", "JOAO");
    writeSessionRow("vitima", "*BDE*SERVER NAME", "segredo", 1);
    writeSessionRow("vitima", "*BDE*USER NAME", "segredo", 2);
    // Both rows come from one session, so DISTINCT leaves one name. The '@' in it is needed
    // further down, where the name is split into process id and start time.
    const QString victim = adminValue("SELECT DISTINCT sessao FROM korva.korva_session").toString();
    ASSERT_TRUE(victim.contains('@')) << victim.toStdString();
    db::Session &intruder = connect("intruso", "MARIA");

    expectNothingOfTheVictim("plain statements");
    // A row written under the victim's name is refused, not slipped in.
    EXPECT_THROW(intruder.execNative("INSERT INTO korva.korva_session (name, c_value, n_value, sessao) VALUES "
                                     "('*BDE*LANGUAGE', 'forjado', 1, " +
                                     db::quoteLiteral(victim) + ")"),
                 DatabaseError);
    // Nor can a row of its own be moved under that name.
    writeSessionRow("intruso", "*BDE*LANGUAGE", "2", 1);
    EXPECT_THROW(intruder.execNative("UPDATE korva.korva_session SET sessao = " + db::quoteLiteral(victim)),
                 DatabaseError);
    // The two refused statements must have had no effect: the session still has its own row, and
    // the other session still has two.
    EXPECT_EQ(sessionRows("intruso"), QStringList({"*BDE*LANGUAGE=2"}));
    EXPECT_EQ(victimRows(), 2);
    // expectNothingOfTheVictim wants the session to see no rows, so its own has to go before the
    // second call.
    exec("intruso", {"delete korva.korva_session"});

    // pg_temp.text as an enum of the victim's process id and start time (and the empty text
    // that a coalesce falls back on), with casts that turn this backend's own values into them.
    // The module's sessions search pg_temp last, where no type shadows pg_catalog's; the server's
    // default path searches it first, and the functions must hold on that path too.
    intruder.execNative(QStringLiteral("SET search_path TO DEFAULT"));
    const QString pid = victim.section('@', 0, 0);
    const QString start = victim.section('@', 1);
    // Each statement needs the ones before it: the type, then the functions returning it, then the
    // casts that use them. The functions ignore their argument, so any integer turns into the
    // other session's process id and any numeric into its start time.
    for (const QString &sql : {
             "CREATE TYPE pg_temp.text AS ENUM (" + db::quoteLiteral(pid) + ", " + db::quoteLiteral(start) + ", '')",
             "CREATE FUNCTION pg_temp.pid_alheio(integer) RETURNS pg_temp.text LANGUAGE sql AS $$ SELECT " +
                 db::quoteLiteral(pid) + "::pg_temp.text $$",
             "CREATE FUNCTION pg_temp.inicio_alheio(numeric) RETURNS pg_temp.text LANGUAGE sql AS $$ SELECT " +
                 db::quoteLiteral(start) + "::pg_temp.text $$",
             QString("CREATE CAST (integer AS pg_temp.text) WITH FUNCTION pg_temp.pid_alheio(integer)"),
             QString("CREATE CAST (numeric AS pg_temp.text) WITH FUNCTION pg_temp.inicio_alheio(numeric)"),
         })
        intruder.execNative(sql);
    // The shadowing works where a text's type is looked up by name.
    EXPECT_EQ(value("intruso", {"select cast(cast(1 as text) as varchar(30)) v from dual"}).toString(), pid);
    // The check above shows that the new type and casts are in force, since 1 cast to text now
    // gives the other session's process id. A pass here is therefore not due to objects nobody
    // uses.
    expectNothingOfTheVictim("after shadowing text");

    // The session's own rows still work as before.
    writeSessionRow("intruso", "*BDE*LANGUAGE", "3", 1);
    EXPECT_EQ(sessionRows("intruso"), QStringList({"*BDE*LANGUAGE=3"}));
}

// PostgreSQL only, because the test creates types and casts in pg_temp. The lambda gives the
// engine's name to the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, SessionPrivacyTest, ::testing::Values(korva::test::Engine::PostgreSQL),
                         [](const auto &info) { return korva::test::engineName(info.param); });

// The server logs a statement that fails with its text: a user's password never goes in it.
TEST_P(ServerObjectsTest, AUserWhosePasswordCouldNotBeSetLeavesNoPasswordInTheServerLog)
{
    // GTEST_SKIP returns from the test, so nothing below runs without a libpq connection.
    if (!admin->libpqConnection())
        GTEST_SKIP() << "SQLite has no logins; an administrator through ODBC sends the password as it is";
    // The clock makes the text unique, so finding it in the log could only come from this test.
    const QString password = "Senha" + QString::number(QDateTime::currentMSecsSinceEpoch()) + "x";
    test::ServerLog log;
    // Makes the transactions that follow read-only, so the server refuses CREATE ROLE and
    // createUser fails once its statement has been sent. It has to be switched off again before
    // the user can be created further down.
    admin->execNative("SET default_transaction_read_only = on");
    EXPECT_THROW(standin::createUser(*admin, "joana", password), DatabaseError);
    admin->execNative("SET default_transaction_read_only = off");
    const QString text = log.written();
    // Looks for the line of this session's own process id, so another session's failure does not
    // count. Without it, a log that caught nothing would pass the password check below.
    EXPECT_TRUE(text.contains(test::ServerLog::line(adminValue("SELECT pg_backend_pid()").toLongLong(),
                                                    "STATEMENT:  CREATE ROLE \"JOANA\" LOGIN PASSWORD")))
        << "the failure was not logged";
    EXPECT_FALSE(text.contains(password));
    // What the role gets in its place is the password all the same.
    standin::createUser(*admin, "joana", password);
    // Signs in with capitals: createUser got "joana", and the role it makes is JOANA, as in the
    // logged statement.
    EXPECT_NO_THROW(db::Session::open(server.address, "JOANA", password));
}

TEST_P(ServerObjectsTest, EnablingTheRoleChecksItsPassword)
{
    const QString password = "S3GR3D0" + QString::number(QDateTime::currentMSecsSinceEpoch());
    // Stays empty on SQLite, so it may be dereferenced only where isSqlite() is false.
    std::optional<test::ServerLog> log;
    if (!isSqlite())
        log.emplace();
    standin::setRolePassword(*admin, password);
    db::Session &maria = connect("maria", "MARIA");
    EXPECT_NO_THROW(maria.exec("SET ROLE KORVA_USER IDENTIFIED BY " + password));
    // The module's own way: a query of its database component.
    EXPECT_NO_THROW(exec("maria", {"SET ROLE KORVA_USER IDENTIFIED BY " + password}));

    // The wrong password begins with the right one, so searching a message or the log for the
    // right one finds both.
    const QString wrong = password + "X";
    // The same two ways as the successful calls above, directly on the session and through a
    // query. std::function lets two lambdas of different types share an array.
    const std::function<void()> wrongTries[] = {
        [&] { maria.exec("SET ROLE KORVA_USER IDENTIFIED BY " + wrong); },
        [&] { exec("maria", {"SET ROLE KORVA_USER IDENTIFIED BY " + wrong}); },
    };
    // Uses try and catch because the message itself is checked. ADD_FAILURE records a wrongly
    // accepted password and lets the second way still run.
    for (const auto &tryWrong : wrongTries) {
        try {
            tryWrong();
            ADD_FAILURE() << "a wrong password enabled the role";
        } catch (const DatabaseError &e) {
            EXPECT_TRUE(e.message().contains("ORA-01979: missing or invalid password for role 'KORVA_USER'"))
                << e.what();
            EXPECT_FALSE(e.message().contains(password)) << "the message shows the password";
        }
    }
    // The password is right and only the role is unknown, so the refusal has to be about the role
    // and carry a different error from that of a wrong password.
    try {
        maria.exec("SET ROLE OUTRO_PAPEL IDENTIFIED BY " + password);
        FAIL() << "an unknown role was enabled";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().contains("ORA-01924: role 'OUTRO_PAPEL' not granted or does not exist")) << e.what();
    }
    // The table keeps the digest, never the password; on PostgreSQL only its owner reads it.
    EXPECT_EQ(adminValue("SELECT senha_sha256 FROM korva.papel WHERE nome = 'KORVA_USER'").toString(),
              QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex());
    if (!isSqlite()) {
        EXPECT_THROW(value("maria", {"select nome from korva.papel"}), DatabaseError);
        // The server logs a failing statement under its default settings: the role and the
        // password went bound, so the log shows "$2" where the password was.
        const QString text = log->written();
        // The failing statements came from maria's session, so the logged line has to carry that
        // session's process id.
        const qint64 pid = value("maria", {"select pg_backend_pid() p from dual"}).toLongLong();
        EXPECT_TRUE(text.contains(test::ServerLog::line(pid, "STATEMENT:  SELECT public.ora_set_role($1, $2)")))
            << "the failure was not logged";
        EXPECT_FALSE(text.contains(password)) << "the role password is in the server log";
    }
}

// This suite also runs through ODBC. SessionPrivacyTest is not included although it derives from
// the fixture, since gtest instantiates each suite by its own name.
KORVA_STANDIN_ENGINES_AND_ODBC(ServerObjectsTest);

} // namespace
