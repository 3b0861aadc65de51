/*
 * Checks how a Database component, the Session it uses and the Query objects that reach it by name
 * behave together. A component either adopts a session through setHandle(), which stays its
 * owner's, or logs in by itself from its parameters when a query first needs it. The DatabaseTest
 * cases run on the engines of the shared fixture and start with its session adopted. The later
 * tests stand alone: the SQLite ones compare folder listings around opening and creating schema
 * files, and the PostgreSQL ones look at the server's errors and notices.
 */
#include "platform/core/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "support/EngineTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <fcntl.h>
#include <unistd.h>

using namespace korva;
using namespace korva::db;
using korva::test::EngineTest;

namespace {

class DatabaseTest : public EngineTest {
protected:
    // The parameters of an own login on the test server.
    ParamList loginParams() const
    {
        return ParamList({"SERVER NAME=" + server.address, "USER NAME=" + server.adminUser,
                          "PASSWORD=" + server.adminPassword, "DEFAULT COMPANY=1"});
    }
    // Reads the first field of the first row, so the statement must return one. Closing afterwards
    // lets the same query be opened again, which the login tests use to go through the component
    // repeatedly.
    static qint64 one(Query &q)
    {
        q.open();
        const qint64 v = q.field(0).asInteger();
        q.close();
        return v;
    }
};

TEST_P(DatabaseTest, HandleOfAnotherSessionIsRefusedAndLeavesTheComponentClosed)
{
    auto other = Session::open(server.address, server.adminUser, server.adminPassword, QStringLiteral("Outra"));
    // Lets go of the fixture's session first, so that the check for a closed component below
    // cannot be met or spoilt by the old one.
    database->setHandle(nullptr);
    try {
        database->setHandle(other.get());
        FAIL() << "adopted";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.message(), "Database handle owned by a different session");
    }
    EXPECT_FALSE(database->connected());
    // The other session was opened as "Outra"; the lower-case name matches it, so session names
    // compare without regard to case.
    database->setSessionName(QStringLiteral("outra"));
    database->setHandle(other.get());
    EXPECT_EQ(database->handle(), other.get());
}

TEST_P(DatabaseTest, ParametersCannotChangeWhileASessionIsAttached)
{
    try {
        // The fixture's session is still attached at this point, and that alone makes the change
        // an error.
        database->setParams(ParamList({"LANGUAGE=3"}));
        FAIL() << "changed";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.message(), "Cannot perform this operation on an open database");
    }
    database->setHandle(nullptr);
    // Setting parameters works once detached. Names are looked up regardless of case ("Server
    // Name" is found as "server name"), and one that was not given yields an empty optional, not
    // an empty string.
    database->setParams(ParamList::fromText("LANGUAGE=3\r\nServer Name=X\r\n"));
    EXPECT_EQ(database->params().value("server name"), "X");
    EXPECT_EQ(database->params().value("language"), "3");
    EXPECT_FALSE(database->params().value("USER NAME").has_value());
}

TEST_P(DatabaseTest, ClosingDropsAnAdoptedSessionWithoutClosingIt)
{
    native("CREATE TABLE t (n INTEGER)", "CREATE TABLE t (n integer)");
    Query q;
    q.setSql({"select count(*) from t"});
    q.open();
    // Called with the query still open, to see that it is closed along with the component.
    database->close();
    EXPECT_FALSE(q.isActive()); // the component closed its queries first
    EXPECT_FALSE(database->connected());
    // Destroying the component must not end the session either, which the insert after it proves.
    database.reset();
    session->exec(QStringLiteral("insert into t (n) values (1)")); // the host's session still works
}

TEST_P(DatabaseTest, OwnLoginRunsAfterConnectOnceAndAdoptingNever)
{
    int afterConnect = 0;
    database->afterConnect = [&](Database &) { ++afterConnect; };
    Query q;
    q.setSql({"select 1 from dual"});
    EXPECT_EQ(one(q), 1);
    // The session came in ready from its owner, so there was no login to follow up.
    EXPECT_EQ(afterConnect, 0); // adopted

    database->setHandle(nullptr);
    database->setParams(loginParams());
    EXPECT_EQ(one(q), 1);
    EXPECT_EQ(one(q), 1);
    // Of the two queries since the detaching, the first logged in and the second found that login
    // in place, hence one call.
    EXPECT_EQ(afterConnect, 1);
    EXPECT_NE(database->handle(), session.get());
    database->close();
    EXPECT_FALSE(database->connected());
}

TEST_P(DatabaseTest, FailingAfterConnectFailsTheQueryAndKeepsTheLogin)
{
    database->setHandle(nullptr);
    database->setParams(loginParams());
    database->afterConnect = [](Database &db) {
        // Built with the component's own name, so it runs on the login that is just being set up.
        // Its failure has to travel out through the callback to the query that caused the login.
        Query set(db.databaseName());
        set.setSql({"select nada from tabela_inexistente"});
        set.open();
    };
    Query q;
    q.setSql({"select 1 from dual"});
    EXPECT_THROW(q.open(), DatabaseError);
    EXPECT_TRUE(database->connected());
    // The failing callback is still installed, so this would throw again if it were run a second
    // time.
    EXPECT_EQ(one(q), 1); // already logged in: no second set-up
}

TEST_P(DatabaseTest, UnreachableServerIsADatabaseErrorWithoutThePassword)
{
    const QString secret = QStringLiteral("SEGREDO123");
    // Both addresses fail locally without a network: a folder that does not exist, and for
    // PostgreSQL a host beginning with a slash, which libpq takes as the folder of a Unix socket.
    const QString address = isSqlite() ? QStringLiteral("sqlite:/nao/existe/pasta")
                                       : QStringLiteral("postgresql:///nao_existe?host=/nao/existe");
    try {
        Session::open(address, QStringLiteral("ninguem"), secret);
        FAIL() << "opened";
    } catch (const DatabaseError &e) {
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_FALSE(e.message().contains(secret));
    }
}

TEST_P(DatabaseTest, SessionClosedByItsOwnerFailsQueriesInsteadOfCrashing)
{
    // The component only borrowed this session and outlives it here, so a pointer it kept past
    // this line would dangle.
    session.reset();
    Query q;
    q.setSql({"select 1 from dual"});
    EXPECT_THROW(q.open(), DatabaseError);
}

KORVA_INSTANTIATE_ENGINES(DatabaseTest);

// What a folder holds: names and sizes.
QStringList folderContents(const QString &folder)
{
    QStringList list;
    // Sizes are listed with the names so that a file that grew or was emptied shows as well as one
    // that was added.
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        list << QStringLiteral("%1 %2").arg(info.fileName()).arg(info.size());
    return list;
}

TEST(SqliteFolderTest, OpeningNeverCreatesFilesAndNamesTheSchemaFileThatIsMissingOrDamaged)
{
    // An empty file is a valid empty database to SQLite, so the files in "present" pass and the
    // complaint must be about the one left out. In the empty folder it is the first schema, korva,
    // that is named.
    const struct {
        const char *name;
        QStringList present; // schema files made empty, as the stand-in's creation makes them
        const char *damaged; // a file of text where a schema file belongs
        const char *expected;
    } cases[] = {
        {"empty folder", {}, nullptr, "korva.db is missing in "},
        {"one file missing", {"korva", "korva_mat", "korva_fis"}, nullptr, "korva_fin.db is missing in "},
        {"one file damaged", {"korva", "korva_mat", "korva_fis"}, "korva_fin", "korva_fin.db in "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        for (const QString &schema : c.present) {
            QFile file(dir.filePath(schema + ".db"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        if (c.damaged) {
            QFile file(dir.filePath(QString::fromUtf8(c.damaged) + ".db"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // One copy of the text has 67 bytes and eight have 536, well past the 100 bytes of an
            // SQLite header, so the file is rejected for its content and not for being short.
            file.write(QByteArray("not a database, only some text that is long enough to have a header").repeated(8));
        }
        const QStringList before = folderContents(dir.path());
        try {
            Session::open("sqlite:" + dir.path(), QStringLiteral("ADMIN"), QString());
            FAIL() << "opened";
        } catch (const DatabaseError &e) {
            // The folder follows the expected text directly, as in "korva_fin.db in " and the
            // path; for a damaged file SQLite's own words end the message.
            const QString expected = QString::fromUtf8(c.expected) + dir.path();
            EXPECT_TRUE(e.message().startsWith(expected)) << e.what();
            if (c.damaged) {
                EXPECT_TRUE(e.message().endsWith(" is not a database")) << e.what();
            }
        }
        // SQLite by default creates a file that it is asked to open and cannot find; an unchanged
        // listing shows that this did not happen.
        EXPECT_EQ(folderContents(dir.path()), before);
    }
}

TEST(SqliteFolderTest, CreatingTheFilesMakesAFolderThatOpensAndKeepsWhatIsThere)
{
    QTemporaryDir dir;
    // Neither "novo" nor "pasta" exists yet, so both levels have to be made.
    const QString folder = dir.filePath("novo/pasta");
    Session::createSqliteFiles(folder);
    EXPECT_EQ(folderContents(folder),
              QStringList({"korva.db 0", "korva_fin.db 0", "korva_fis.db 0", "korva_mat.db 0"}));
    {
        auto session = Session::open("sqlite:" + folder, QStringLiteral("ADMIN"), QString());
        // Writes to one schema only, so korva_fin.db alone grows. The session ends with the block,
        // before the sizes are read.
        session->execNative(QStringLiteral("CREATE TABLE korva_fin.t (x INTEGER)"));
    }
    const QStringList written = folderContents(folder);
    Session::createSqliteFiles(folder);
    EXPECT_EQ(folderContents(folder), written);
    // Guards the comparison above: had the table never reached the file, the sizes would all be 0
    // and a second creation that emptied files would go unnoticed.
    EXPECT_NE(written, QStringList({"korva.db 0", "korva_fin.db 0", "korva_fis.db 0", "korva_mat.db 0"}));
}

// The files a session attaches are the schemas the layer above hands in: the stand-in's four
// once it is installed (as in every test program), none when no list was handed in.
TEST(SqliteFolderTest, ASessionAttachesTheSchemasHandedInAndNoneWithout)
{
    const QStringList installed = Session::sqliteSchemas();
    // The list belongs to the whole process, so it is put back even when an ASSERT leaves the test
    // early; otherwise later tests would open sessions with the wrong schemas.
    const auto restore = qScopeGuard([&installed] { Session::setSqliteSchemas(installed); });
    const struct {
        const char *name;
        QStringList handedIn;
        QStringList attached;
    } cases[] = {
        {"the stand-in's", installed, {"korva", "korva_mat", "korva_fis", "korva_fin"}},
        {"none", {}, {}},
        {"others", {"um", "dois"}, {"um", "dois"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Session::setSqliteSchemas(c.handedIn);
        QTemporaryDir dir;
        Session::createSqliteFiles(dir.path());
        QStringList made;
        for (const QString &schema : c.attached)
            made << schema + ".db 0";
        // The cases list schemas in the order of attaching, the folder by name: korva_mat comes
        // second in the one and last in the other.
        made.sort();
        EXPECT_EQ(folderContents(dir.path()), made);

        auto session = Session::open("sqlite:" + dir.path(), QStringLiteral("ADMIN"), QString());
        QSqlQuery list(session->connection());
        ASSERT_TRUE(list.exec(QStringLiteral("PRAGMA database_list")));
        QStringList attached;
        while (list.next()) {
            const QString schema = list.value(1).toString();
            if (schema == "main")
                continue;
            attached << schema;
            // Canonical paths are compared because the temporary folder may itself be reached
            // through a link.
            EXPECT_EQ(QFileInfo(list.value(2).toString()).canonicalFilePath(),
                      QFileInfo(dir.filePath(schema + ".db")).canonicalFilePath());
        }
        // Not sorted, so the order of attaching counts too.
        EXPECT_EQ(attached, c.attached);
    }
}

TEST(PostgreSQLSessionTest, WrongPasswordAndLostConnectionRaiseTheServersText)
{
    const auto server = korva::test::freshServer(korva::test::Engine::PostgreSQL);
    const QString wrong = QStringLiteral("senha-errada-XYZ");
    try {
        Session::open(server.address, server.adminUser, wrong);
        FAIL() << "logged in with a wrong password";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().contains("password authentication failed")) << e.what();
        EXPECT_FALSE(e.message().contains(wrong));
    }

    auto victim = Session::open(server.address, server.adminUser, server.adminPassword);
    // The queries below are given no name and reach the victim session through this component.
    Database db(QStringLiteral("Data_Base"));
    db.setHandle(victim.get());
    Query pid;
    // Learns the number of the server process behind the victim, so that the second session can
    // end exactly that one.
    pid.setSql({"select pg_backend_pid()"});
    pid.open();
    const qint64 backend = pid.field(0).asInteger();
    pid.close();

    auto admin = Session::open(server.address, server.adminUser, server.adminPassword, QStringLiteral("admin"));
    // Ends the connection from the server's side; the client learns of it only when it next uses
    // the connection.
    admin->execNative(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend));
    Query after;
    after.setSql({"select 1 from dual"});
    EXPECT_THROW(after.open(), DatabaseError);
}

// A scheduler's log keeps only the program's own lines: what the server says besides a
// statement's failure (a WARNING as another backend fails, a NOTICE) goes nowhere.
TEST(PostgreSQLSessionTest, TheServersNoticesNeverReachStandardError)
{
    const auto server = korva::test::freshServer(korva::test::Engine::PostgreSQL);
    auto session = Session::open(server.address, server.adminUser, server.adminPassword);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString captured = dir.filePath(QStringLiteral("stderr"));
    const int saved = ::dup(STDERR_FILENO);
    // Standard error is redirected at the level of the descriptor, because libpq's default handler
    // writes notices through C's stderr, past any C++ stream.
    const int file = ::open(QFile::encodeName(captured).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
    // Raises both kinds of message in a statement that succeeds, so no error could account for
    // text in the file.
    session->execNative(QStringLiteral("DO $$ BEGIN RAISE WARNING 'aviso do servidor'; RAISE NOTICE 'nota'; END $$"));
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    QFile written(captured);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(), "");
}

} // namespace
