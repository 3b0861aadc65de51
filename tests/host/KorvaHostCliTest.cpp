#include "support/HostSessionTest.h"
#include "tests/host/HostRun.h"

#include "platform/db/ServerAddress.h"

#include <QFile>
#include <QRegularExpression>

namespace korva::test {
namespace {

const QString kNoSettings = QStringLiteral("/nonexistent/korva-host-test.ini");

TEST(KorvaHostCliTest, WrongArgumentsExitWithTwoAndTheUsage)
{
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
    };
    for (const auto &c : cases) {
        const HostRun run = runHost(c.arguments, kNoSettings);
        EXPECT_EQ(run.exitCode, 2) << c.arguments.join(' ').toStdString();
        // The line that says it is korva-host's.
        EXPECT_TRUE(run.err.contains(
            QRegularExpression(QStringLiteral("(^|\\n)korva-host: [^\\n]*") + QRegularExpression::escape(c.says))))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("Usage: korva-host"))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("see VALUE in the process list"))) << run.err.toStdString();
    }
}

TEST(KorvaHostCliTest, AServerThatCannotBeOpenedExitsWithOneAndNeverShowsThePassword)
{
    const HostRun run = runHost({"--server", "sqlite:/nonexistent/korva-demo", "--user", "ADMIN", "--password",
                             "Segredo42XYZ"},
                            kNoSettings);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("korva-host: Unable to open database"))) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("Segredo42XYZ")));
    EXPECT_FALSE(run.out.contains(QStringLiteral("Segredo42XYZ")));
}

class KorvaHostRunTest : public HostSessionTest {};

TEST_P(KorvaHostRunTest, AModuleThatCannotBeLoadedIsReportedAfterTheSessionOpened)
{
    const HostRun run = runHost({"--module", "/nonexistent/libkorva_sup050.so"},
                            settingsDir.filePath(QStringLiteral("korva.ini")));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Cannot load the module"))) << run.err.toStdString();
    if (!userPassword().isEmpty()) {
        EXPECT_FALSE(run.err.contains(userPassword()));
    }
}

KORVA_HOST_SESSION_ENGINES(KorvaHostRunTest);

// The login password on PostgreSQL (SQLite has none): from the address, KORVA_PASSWORD or
// standard input. The run stops where the module would load, after korva-host wrote its session
// rows, which then stay behind; neither they, its output nor the server's log hold the password.
class KorvaHostPasswordTest : public HostSessionTest {
protected:
    QString serverLog() const
    {
        QFile log(qEnvironmentVariable("KORVA_TEST_PG_LOG"));
        EXPECT_TRUE(log.open(QIODevice::ReadOnly)) << "KORVA_TEST_PG_LOG names no readable server log";
        return QString::fromUtf8(log.readAll());
    }
};

TEST_P(KorvaHostPasswordTest, ThePasswordConnectsAndIsKeptOutOfTheSessionTableTheOutputAndTheServerLog)
{
    const QString password = userPassword();
    ASSERT_FALSE(password.isEmpty());
    // The address without a login, and with MARIA's.
    const QString bare = db::ServerAddress::split(server.address).address;
    const QString withLogin = QString(bare).replace(QStringLiteral("://"), QStringLiteral("://MARIA:%1@").arg(password));
    // No login in the installation settings: only the source under test gives one.
    const QString settings = settingsDir.filePath(QStringLiteral("bare.ini"));
    {
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[database]\nrole_password=%1\n").arg(rolePassword).toUtf8());
    }
    const QStringList noModule = {"--module", "/nonexistent/libkorva_sup050.so"};
    const struct {
        const char *source;
        QStringList arguments;
        QString environment;
        QByteArray input;
    } cases[] = {
        {"the address", QStringList{"--server", withLogin} + noModule, QString(), {}},
        {"the address's query", QStringList{"--server", bare + "&user=MARIA&password=" + password} + noModule,
         QString(), {}},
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
        EXPECT_FALSE(rows.value(1).toString().contains(password)) << rows.value(0).toString().toStdString();
        if (rows.value(0).toString() == QLatin1String("*BDE*SERVER NAME")) {
            ++servers;
            EXPECT_EQ(rows.value(1).toString(), bare);
        }
    }
    EXPECT_EQ(servers, 4);
    EXPECT_FALSE(serverLog().contains(password));

    // Without a password from anywhere the server refuses: the sources above were what counted.
    const HostRun refused = runHost(QStringList{"--server", bare, "--user", "MARIA"} + noModule, settings);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("no password supplied"))) << refused.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, KorvaHostPasswordTest, ::testing::Values(Engine::PostgreSQL),
                         [](const auto &info) { return engineName(info.param); });

} // namespace
} // namespace korva::test
