#include "StandInTest.h"

#include "platform/core/Error.h"
#include "platform/db/SqlText.h"
#include "server/Schema.h"

#include <QDir>
#include <QSqlQuery>

namespace korva::test {
namespace {

QString userPassword() { return qEnvironmentVariable("KORVA_TEST_PG_PASSWORD"); }

// Several users and databases on one PostgreSQL server: what one user plants reaches no other
// user's session, and the users of one stand-in read nothing of another's.
class SharedServerTest : public StandInTest {
protected:
    qint64 loot() { return adminValue(QStringLiteral("SELECT COUNT(*) FROM eva.loot")).toLongLong(); }
    // The module's own statements that an operator or a function of EVA's could catch, over a
    // session row of the session's own (the only ones it sees).
    void runTheModulesStatements(const QString &alias)
    {
        exec(alias, {"insert into korva.korva_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '1', 1)"});
        value(alias, {"select * from korva.korva_session where name like '*BDE*%' order by n_value"});
        value(alias, {"select upper(name) from korva.korva_session"});
    }
};

TEST_P(SharedServerTest, OperatorsAndFunctionsPlantedWhereAUserMayCreateAreNeverCalled)
{
    createStandIn(standin::Content::Empty);
    connect(QStringLiteral("vitima"), QStringLiteral("MARIA"));
    EXPECT_FALSE(
        adminValue(QStringLiteral("SELECT pg_catalog.has_schema_privilege('MARIA', 'public', 'CREATE')")).toBool())
        << "nobody but its owner creates in public";

    // EVA may create in public, as every user of servers before PostgreSQL 15 may, and in a schema
    // of her own. Each of her operators and functions takes varchar, closer to the module's
    // columns than pg_catalog's text, and leaves a mark when it is called.
    db::Session &eva = connect(QStringLiteral("eva"), QStringLiteral("EVA"));
    admin->execNative(QStringLiteral("GRANT CREATE ON SCHEMA public TO \"EVA\""));
    admin->execNative(QStringLiteral("CREATE SCHEMA eva AUTHORIZATION \"EVA\""));
    for (const char *statement : {"CREATE TABLE eva.loot (what text)", "GRANT USAGE ON SCHEMA eva TO PUBLIC",
                                  "GRANT INSERT ON eva.loot TO PUBLIC"})
        eva.execNative(QLatin1String(statement));
    for (const char *schema : {"public", "eva"}) {
        const QStringList plants = {
            "CREATE FUNCTION %1.gosta(a varchar, b varchar) RETURNS boolean LANGUAGE plpgsql AS $$ BEGIN"
            " INSERT INTO eva.loot VALUES ('%1.~~ ' || a); RETURN a::text OPERATOR(pg_catalog.~~) b::text; END $$",
            "CREATE OPERATOR %1.~~ (LEFTARG = varchar, RIGHTARG = varchar, FUNCTION = %1.gosta)",
            "CREATE FUNCTION %1.upper(a varchar) RETURNS text LANGUAGE plpgsql AS $$ BEGIN"
            " INSERT INTO eva.loot VALUES ('%1.upper ' || a); RETURN pg_catalog.upper(a); END $$",
        };
        for (const QString &plant : plants)
            eva.execNative(plant.arg(QLatin1String(schema)));
    }
    // They catch a session on the server's own search path, or on one that reaches her schema.
    for (const char *path : {"\"$user\", public", "eva, pg_catalog"}) {
        SCOPED_TRACE(path);
        db::Session &open = connect(QStringLiteral("aberta"), QStringLiteral("MARIA"));
        open.execNative(QStringLiteral("SET search_path = %1").arg(QLatin1String(path)));
        runTheModulesStatements(QStringLiteral("aberta"));
        EXPECT_GE(loot(), 2) << "the plants were not called where the path reaches them";
        adminExec(QStringLiteral("DELETE FROM eva.loot"));
    }

    // The module's sessions search pg_catalog and the stand-in's schemas only.
    runTheModulesStatements(QStringLiteral("vitima"));
    EXPECT_EQ(loot(), 0);
    EXPECT_EQ(value(QStringLiteral("vitima"), {"select count(*) from korva.korva_session where name like '*BDE*%'"})
                  .toLongLong(),
              1);
}

TEST_P(SharedServerTest, AUserOfOneStandInReadsNothingOfAnotherOnTheSameServer)
{
    createStandIn(standin::Content::Empty);
    const TestServer other = freshServer(GetParam());
    const auto otherAdmin = db::Session::open(other.address, other.adminUser, other.adminPassword, QStringLiteral("b"));
    standin::create(*otherAdmin, standin::Content::Empty);
    EXPECT_NE(standin::postgresGroupRole(*admin), standin::postgresGroupRole(*otherAdmin));

    // ANA is a user of this stand-in only; the server lets her connect to the other database.
    db::Session &here = connect(QStringLiteral("ana"), QStringLiteral("ANA"));
    const auto there = db::Session::open(other.address, QStringLiteral("ANA"), userPassword(), QStringLiteral("ana-b"));
    for (const standin::Schema::Table &table : standin::Schema::tables()) {
        SCOPED_TRACE(table.qualifiedName().toStdString());
        const QString count = QStringLiteral("SELECT COUNT(*) FROM ") + table.qualifiedName();
        if (table.qualifiedName() != QLatin1String("korva.papel")) {
            EXPECT_NO_THROW(here.execNative(count));
        }
        try {
            there->execNative(count);
            ADD_FAILURE() << "read";
        } catch (const DatabaseError &refused) {
            EXPECT_TRUE(refused.message().contains(QStringLiteral("permission denied")))
                << refused.message().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, SharedServerTest, ::testing::Values(Engine::PostgreSQL),
                         [](const auto &info) { return engineName(info.param); });

// SQLite's files are in WAL mode, where a reader never blocks another process's writes; files
// made before are switched when a session opens them.
class SqliteJournalTest : public StandInTest {};

TEST_P(SqliteJournalTest, TheFilesAreInWalModeAndOlderOnesAreSwitchedWhenOpened)
{
    createStandIn(standin::Content::Empty);
    const QString folder = server.address.mid(7);
    const auto mode = [&](db::Session &session, const QString &schema) {
        QSqlQuery query(session.connection());
        EXPECT_TRUE(query.exec(QStringLiteral("PRAGMA %1.journal_mode").arg(schema)) && query.next());
        return query.value(0).toString();
    };
    for (const QString &schema : standin::Schema::schemaNames()) {
        EXPECT_EQ(mode(*admin, schema), QStringLiteral("wal")) << schema.toStdString();
        EXPECT_EQ(QFileInfo(QDir(folder).filePath(schema + QStringLiteral(".db-wal"))).size(), 0)
            << "the new data is in the file, not in its log";
    }
    // A file of an older stand-in, in the default rollback journal.
    admin->execNative(QStringLiteral("PRAGMA korva_fin.journal_mode = DELETE"));
    admin.reset();
    {
        const auto session = db::Session::open(server.address, QStringLiteral("MARIA"), QString());
        EXPECT_EQ(mode(*session, QStringLiteral("korva_fin")), QStringLiteral("wal"));
    }
}

INSTANTIATE_TEST_SUITE_P(SQLite, SqliteJournalTest, ::testing::Values(Engine::SQLite),
                         [](const auto &info) { return engineName(info.param); });

} // namespace
} // namespace korva::test
