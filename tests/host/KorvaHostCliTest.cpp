#include "support/HostSessionTest.h"
#include "support/ServerLog.h"
#include "tests/host/HostRun.h"

#include "platform/db/ServerAddress.h"
#include "platform/db/SqlText.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korva::test {
namespace {

// Empty, so runHost() takes KORVA_SETTINGS out of the child's environment and a value in the
// developer's shell has no influence.
const QString kNoSettings;

// Every line korva-host wrote on standard error is its own.
void expectOwnLines(const HostRun &run)
{
    // Blank lines are skipped and an empty output passes, so the callers check separately that the
    // expected message is there.
    for (const QString &line : run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        EXPECT_TRUE(line.startsWith(QStringLiteral("korva-host: "))) << run.err.toStdString();
}

// Each row must give status 2, its reason on a line that starts with the program's name, and the
// pointer to the help as the last line.
TEST(KorvaHostCliTest, WrongArgumentsExitWithTwoAndPointToTheUsage)
{
    // Where a row gives sqlite:/x, a missing server cannot be the complaint. In the last row
    // --server is repeated with one value and --user with two different ones, and the message has
    // to be about --user.
    const struct {
        QStringList arguments;
        const char *says;
    } cases[] = {
        {{"--bogus"}, "unexpected argument \"--bogus\""},
        {{"--server", "sqlite:/x", "--language", "tres"}, "--language needs a whole number"},
        {{"--server", "sqlite:/x", "--inicio", "01/01/2026"}, "go with --report-pdf"},
        {{"--server", "sqlite:/x", "--report-pdf"}, "--report-pdf needs a value"},
        {{"--server", "sqlite:/x", "--report-pdf", "a.pdf", "--non-modal"}, "--non-modal"},
        {{"--server", "sqlite:/x", "--check", "--report-pdf", "a.pdf"}, "--check opens no window and runs no report"},
        {{"--server", "sqlite:/x", "--check", "--non-modal"}, "--check opens no window and runs no report"},
        {{}, "no server"},
        {{"--server", "sqlite:/x", "--report-pdf", "--quiet"},
         "--report-pdf needs a value, and \"--quiet\" is an option"},
        {{"--server", "sqlite:/x", "--report-pdf", "a.pdf", "--fornecedor", "1", "--fornecedor", "2"},
         "--fornecedor is given twice, as \"1\" and as \"2\""},
        {{"--server", "sqlite:/x", "--server", "sqlite:/y"}, "--server is given twice"},
        {{"--server", "sqlite:/x", "--report-pdf", "a.pdf", "--timeout", "+5"}, "--timeout takes a whole number"},
        {{"--server", "sqlite:/x", "--report-pdf", "a.pdf", "--timeout", "1.5"}, "--timeout takes a whole number"},
        {{"--server", "sqlite:/x", "--report-pdf", "a.pdf", "--timeout", "0"}, "--timeout takes a whole number"},
        {{"--server", "sqlite:/x", "--user", "ANA", "--server", "sqlite:/x", "--user", "JOAO"},
         "--user is given twice"},
    };
    for (const auto &c : cases) {
        const HostRun run = runHost(c.arguments, kNoSettings);
        EXPECT_EQ(run.exitCode, 2) << c.arguments.join(' ').toStdString();
        // The line that says it is korva-host's.
        EXPECT_TRUE(run.err.contains(
            QRegularExpression(QStringLiteral("(^|\\n)korva-host: [^\\n]*") + QRegularExpression::escape(c.says))))
            << run.err.toStdString();
        // endsWith() with the line break: nothing may follow the pointer to the help.
        EXPECT_TRUE(run.err.endsWith(QStringLiteral("korva-host: 'korva-host --help' lists the options\n")))
            << run.err.toStdString();
        expectOwnLines(run);
    }
    // Help that was asked for is a success: status 0, with the text on standard output and nothing
    // on standard error.
    const HostRun help = runHost({"--help"}, kNoSettings);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: korva-host"))) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("VALUE in the process list")));
    EXPECT_EQ(help.err.toStdString(), "");
}

// KORVA_SETTINGS names a file on purpose: one that cannot be read is named with what is wrong,
// also when the server is given.
TEST(KorvaHostCliTest, SettingsThatCannotBeReadAreNamedWithWhatIsWrong)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dangling = dir.filePath(QStringLiteral("solto.ini"));
    // The first argument is the target and the second the new link. nada.ini is never created, so
    // the link exists and leads nowhere.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nada.ini")), dangling));
    const struct {
        QString settings;
        const char *reason;
    } cases[] = {
        {dir.path(), "it is a folder"},
        {dir.filePath(QStringLiteral("faltando.ini")), "No such file or directory"},
        {dangling, "it is a link to a file that does not exist"},
    };
    for (const auto &c : cases) {
        // Three settings by two argument lists make six runs, and the message must be the same
        // with and without a server.
        for (const QStringList &arguments : {QStringList{}, QStringList{"--server", "sqlite:/x"}}) {
            SCOPED_TRACE(c.reason);
            const HostRun run = runHost(arguments, c.settings);
            EXPECT_EQ(run.exitCode, 1);
            // The whole output is compared, so a second line would fail. Passing both values to
            // one arg() call replaces them together, and a "%2" inside a path would not be taken
            // for a placeholder.
            EXPECT_EQ(run.err,
                      QStringLiteral("korva-host: Cannot read the installation settings %1 (KORVA_SETTINGS): %2\n")
                          .arg(c.settings, QString::fromUtf8(c.reason)));
        }
    }
}

// runHost() sets QT_QPA_PLATFORM to offscreen and only then removes the names in `unset`. That
// order is what lets this test take the platform away again and leave the run without a display.
TEST(KorvaHostCliTest, AWindowWithoutADisplayIsRefusedInsteadOfAborting)
{
    const HostRun run =
        runHost({"--server", "sqlite:/x"}, kNoSettings, {}, {}, {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.toStdString(), "korva-host: no display: give --report-pdf FILE or set DISPLAY\n");
}

// The server's and libpq's messages take several lines; each is korva-host's.
TEST(KorvaHostCliTest, AMessageOfSeveralLinesHasTheProgramsNameOnEach)
{
    // The host in the address is a socket folder that does not exist, so libpq fails at once,
    // without a server or a network.
    const HostRun run = runHost({"--server", "postgresql://MARIA@/korva?host=/nonexistent-korva-socket", "--password",
                                 "x", "--report-pdf", "a.pdf"},
                                kNoSettings);
    EXPECT_EQ(run.exitCode, 1);
    // Two line breaks mean at least two lines, without which the check of each line's start would
    // say nothing about continuation lines.
    EXPECT_GE(run.err.count(QLatin1Char('\n')), 2) << run.err.toStdString();
    // The question is a continuation line of libpq's message, so the name right before it shows
    // that the prefix is put on each line and not just on the first.
    EXPECT_TRUE(run.err.contains(QStringLiteral("korva-host: Is the server running locally"))) << run.err.toStdString();
    expectOwnLines(run);
}

// A server that takes the connection and never answers: the run's limit covers connecting.
TEST(KorvaHostCliTest, TheLimitCoversConnectingToAServerThatNeverAnswers)
{
    // SOCK_CLOEXEC keeps the child from inheriting the listening socket.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    // The port stays 0, which lets bind() choose a free one, so tests running at the same time do
    // not collide. getsockname() then reads the chosen port back, in network byte order, hence the
    // ntohs() below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // The kernel completes connections to a listening socket by itself. As accept() is never
    // called, the client connects and then waits for a reply that does not come.
    ASSERT_EQ(::listen(listener, 8), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);
    // Started by hand because runHost() would wait up to 120 s. The run's limit is 2 s and the
    // wait below 8 s, so an end within the wait cannot come from libpq's 10 s.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("KORVA_SETTINGS"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KORVA_HOST_BIN),
                  {"--server", QStringLiteral("postgresql://MARIA@127.0.0.1:%1/korva").arg(ntohs(address.sin_port)),
                   "--password", "x", "--report-pdf", "a.pdf", "--timeout", "2"});
    // Sooner than libpq's own wait of 10 s.
    EXPECT_TRUE(process.waitForFinished(8000)) << "the limit did not cover connecting";
    // Does nothing to a run that has ended; one that still hangs is stopped here, so that the test
    // does not leave it behind.
    process.kill();
    process.waitForFinished();
    ::close(listener);
    EXPECT_EQ(process.exitCode(), 1);
    // The exact text: the limit's message alone, with no connection error beside it.
    EXPECT_EQ(process.readAllStandardError().toStdString(), "korva-host: the report took longer than 2 s\n");
}

// The folder does not exist, so opening fails after the password was read from the arguments. Both
// output streams are searched for it.
TEST(KorvaHostCliTest, AServerThatCannotBeOpenedExitsWithOneAndNeverShowsThePassword)
{
    const HostRun run = runHost(
        {"--server", "sqlite:/nonexistent/korva-demo", "--user", "ADMIN", "--password", "Segredo42XYZ"}, kNoSettings);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("korva-host: Unable to open database"))) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("Segredo42XYZ")));
    EXPECT_FALSE(run.out.contains(QStringLiteral("Segredo42XYZ")));
}

// A suite name of its own, because googletest does not allow plain TEST cases and fixture tests
// under one name.
class KorvaHostRunTest : public HostSessionTest {};

// No login is given on the command line, so it has to come from korva.ini. The module is loaded
// after the session opens, and its error therefore shows that the login worked.
TEST_P(KorvaHostRunTest, AModuleThatCannotBeLoadedIsReportedAfterTheSessionOpened)
{
    const HostRun run =
        runHost({"--module", "/nonexistent/libkorva_sup050.so"}, settingsDir.filePath(QStringLiteral("korva.ini")));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Cannot load the module"))) << run.err.toStdString();
    // An empty password would be found in any text, so it is looked for only where the engine has
    // one.
    if (!userPassword().isEmpty()) {
        EXPECT_FALSE(run.err.contains(userPassword()));
    }
}

// Gives the suite its engines; without an instantiation its tests would not run.
KORVA_HOST_SESSION_ENGINES(KorvaHostRunTest);

// The login password on PostgreSQL (SQLite has none): from the address, KORVA_PASSWORD or
// standard input. The run stops where the module would load, after korva-host wrote its session
// rows, which then stay behind; neither they, its output nor the server's log hold the password.
class KorvaHostPasswordTest : public HostSessionTest {};

// Four runs, one per source of the password, must each get past the login. Only afterwards are the
// session table and the server's log searched, so both cover all four.
TEST_P(KorvaHostPasswordTest, ThePasswordConnectsAndIsKeptOutOfTheSessionTableTheOutputAndTheServerLog)
{
    const QString password = userPassword();
    // With an empty password each search for it below would succeed and the checks would mean
    // nothing.
    ASSERT_FALSE(password.isEmpty());
    // Every statement on the test's database reaches the log, not only those that fail.
    ServerLog log;
    const QString database = value(*admin, QStringLiteral("SELECT pg_catalog.current_database()")).toString();
    // A setting of the database applies to sessions that start later, so it reaches the runs below
    // but not this administrator's open session. A database name cannot be a bound parameter,
    // hence the quoting.
    admin->execNative(QStringLiteral("ALTER DATABASE %1 SET log_statement = 'all'").arg(db::quoteIdentifier(database)));
    // The address without a login, and with MARIA's.
    const QString bare = db::ServerAddress::split(server.address).address;
    const QString withLogin =
        QString(bare).replace(QStringLiteral("://"), QStringLiteral("://MARIA:%1@").arg(password));
    // No login in the installation settings: only the source under test gives one.
    const QString settings = settingsDir.filePath(QStringLiteral("bare.ini"));
    {
        // Closed at the end of the block, so that the runs find the complete file.
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[database]\nrole_password=%1\n").arg(rolePassword).toUtf8());
    }
    const QStringList noModule = {"--module", "/nonexistent/libkorva_sup050.so"};
    // The second row goes on with "&user=", so it counts on the bare address having a query
    // already.
    const struct {
        const char *source;
        QStringList arguments;
        // Null, not just empty, means no KORVA_PASSWORD: runHost() tests isNull().
        QString environment;
        // Read as the password where the arguments say "--password -"; the other rows get an input
        // that is closed without any data.
        QByteArray input;
    } cases[] = {
        {"the address", QStringList{"--server", withLogin} + noModule, QString(), {}},
        {"the address's query",
         QStringList{"--server", bare + "&user=MARIA&password=" + password} + noModule,
         QString(),
         {}},
        {"KORVA_PASSWORD", QStringList{"--server", bare, "--user", "MARIA"} + noModule, password, {}},
        {"standard input", QStringList{"--server", bare, "--user", "MARIA", "--password", "-"} + noModule, QString(),
         password.toUtf8() + "\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        const HostRun run = runHost(c.arguments, settings, c.environment, c.input);
        EXPECT_EQ(run.exitCode, 1);
        // The session opened: the failure is the module's.
        EXPECT_TRUE(run.err.contains(QStringLiteral("korva-host: Cannot load the module"))) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(password) || run.out.contains(password));
    }
    // The administrator sees every session's rows.
    QSqlQuery rows(admin->connection());
    ASSERT_TRUE(rows.exec(QStringLiteral("select name, c_value from korva.korva_session")));
    int servers = 0;
    while (rows.next()) {
        // Each row's value is searched, not only the server name, so a password stored under
        // another name would be found too.
        EXPECT_FALSE(rows.value(1).toString().contains(password)) << rows.value(0).toString().toStdString();
        if (rows.value(0).toString() == QLatin1String("*BDE*SERVER NAME")) {
            ++servers;
            // The login is gone from the stored address, whether it stood before the host or in
            // the query.
            EXPECT_EQ(rows.value(1).toString(), bare);
        }
    }
    // One row for each of the four cases. This also shows that the loop had rows to look at; a new
    // case needs a new number here.
    EXPECT_EQ(servers, 4);
    // The log holds what korva-host sent: the address it wrote in the session table.
    const QString logged = log.written();
    // Proves that the statements did reach the log, without which the missing password in the next
    // check would prove nothing.
    EXPECT_TRUE(logged.contains(QStringLiteral("'%1'").arg(bare))) << "korva-host's statements were not logged";
    EXPECT_FALSE(logged.contains(password));

    // Without a password from anywhere the server refuses: the sources above were what counted.
    const HostRun refused = runHost(QStringList{"--server", bare, "--user", "MARIA"} + noModule, settings);
    // The same arguments as the KORVA_PASSWORD case, but without the variable, so only the
    // password makes the difference.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("no password supplied"))) << refused.err.toStdString();
}

// PostgreSQL only, since the test needs a login password and a server log. The last argument names
// the instance after its engine instead of a bare index.
INSTANTIATE_TEST_SUITE_P(PostgreSQL, KorvaHostPasswordTest, ::testing::Values(Engine::PostgreSQL),
                         [](const auto &info) { return engineName(info.param); });

} // namespace
} // namespace korva::test
