#include "support/HostSessionTest.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace korva::test {
namespace {

struct HostRun {
    int exitCode = -1;
    QString out;
    QString err;
};

HostRun runHost(const QStringList &arguments, const QString &settings)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVA_SETTINGS"), settings);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KORVA_HOST_BIN), arguments);
    EXPECT_TRUE(process.waitForFinished(120000)) << "korva-host did not finish";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "korva-host crashed";
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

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
        {{}, "no server"},
    };
    for (const auto &c : cases) {
        const HostRun run = runHost(c.arguments, kNoSettings);
        EXPECT_EQ(run.exitCode, 2) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("Usage: korva-host"))) << run.err.toStdString();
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

} // namespace
} // namespace korva::test
