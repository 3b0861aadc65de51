/*
 * Starts the built korva-standin as a separate process and checks its exit code, its two output
 * streams and the database files it leaves. The tests go through standin(), and printedCount()
 * picks a table's row count out of the printed text. Exit code 0 means done, 1 that a well-formed
 * command failed, and 2 that the arguments were not understood. In the SQLite test the order
 * matters: the later commands work on the folder that the first one filled.
 */
#include "support/TestServers.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

struct Result {
    // -1 stands for a process that did not exit normally, apart from the 0, 1 and 2 that the tests
    // expect.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built korva-standin with installation settings that hold no role password.
Result standin(const QStringList &args)
{
    QProcess process;
    // Starts from the full environment, so the program still finds its libraries; only the
    // settings variable is taken out, as settings from the developer's machine could change the
    // printed text.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // None beside the program either: the build has no korva.ini there.
    env.remove("KORVA_SETTINGS");
    process.setProcessEnvironment(env);
    process.start(KORVA_STANDIN_BIN, args);
    if (!process.waitForFinished(300000))
        ADD_FAILURE() << "korva-standin did not finish";
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// The name is escaped because its dot would match any character, and multiline mode ties ^ and $
// to each line. A line "korva.papel  0" gives 0, while a table that is not printed gives -1.
qint64 printedCount(const QString &out, const QString &table)
{
    const auto match =
        QRegularExpression("^" + QRegularExpression::escape(table) + "\\s+(\\d+)$", QRegularExpression::MultilineOption)
            .match(out);
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

TEST(StandInCliTest, CreatesAnSqliteStandInInANewFolderAndPrintsItsRowCounts)
{
    QTemporaryDir dir;
    // Neither "novo" nor "demo" exists yet, so both levels have to be made.
    const QString folder = dir.filePath("novo/demo");
    const Result result = standin({"create", "sqlite:" + folder, "--rows", "200"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(printedCount(result.out, "korva_mat.item_entrada"), 200);
    EXPECT_EQ(printedCount(result.out, "korva_fis.empresa"), 5);
    EXPECT_EQ(printedCount(result.out, "korva.papel"), 0);
    EXPECT_TRUE(result.out.contains("No role password")) << result.out.toStdString();
    EXPECT_EQ(QDir(folder).entryList({"*.db"}, QDir::Files, QDir::Name),
              QStringList({"korva.db", "korva_fin.db", "korva_fis.db", "korva_mat.db"}));

    // The folder holds a stand-in already: refused, and nothing is lost.
    const Result again = standin({"create", "sqlite:" + folder, "--empty"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.startsWith("korva-standin: ")) << again.err.toStdString();
    const Result count = standin({"count", "sqlite:" + folder});
    ASSERT_EQ(count.exitCode, 0) << count.err.toStdString();
    // Still 200 after the refused --empty, which would have left no rows had it gone through.
    EXPECT_EQ(printedCount(count.out, "korva_mat.item_entrada"), 200);
    EXPECT_FALSE(count.out.contains("No role password"));

    // Counting where there is no stand-in fails without making one.
    EXPECT_EQ(standin({"count", "sqlite:" + dir.filePath("nada")}).exitCode, 1);
    EXPECT_FALSE(QDir(dir.filePath("nada")).exists());
}

TEST(StandInCliTest, CreatesThePostgresDemoWithTheAddresssLoginAndNeverShowsThePassword)
{
    const auto server = korva::test::freshServer(korva::test::Engine::PostgreSQL);
    // The checks below search the output for this password, so there has to be one.
    ASSERT_FALSE(server.adminPassword.isEmpty());
    QUrl url(server.address);
    url.setPassword(server.adminPassword);
    const Result result = standin({"create", url.toString(), "--demo"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(printedCount(result.out, "korva_mat.item_entrada"), 3000);
    // The password is part of the address argument, so a message that echoed the address would
    // show it.
    EXPECT_FALSE(result.out.contains(server.adminPassword));
    EXPECT_FALSE(result.err.contains(server.adminPassword));

    // The same password given as an option, with a wrong one in the address: a failure
    // whose text holds neither.
    url.setPassword("errada-" + server.adminPassword);
    const Result refused = standin({"create", url.toString(), "--empty", "--password", "outra-errada"});
    EXPECT_EQ(refused.exitCode, 1);
    // Both wrong passwords contain "errada", so one search covers the address and the option.
    EXPECT_FALSE(refused.err.contains("errada")) << refused.err.toStdString();
}

TEST(StandInCliTest, RefusesArgumentsItDoesNotKnow)
{
    QTemporaryDir dir;
    const QString address = "sqlite:" + dir.path();
    const QStringList cases[] = {
        {},
        {"create"},
        {"apagar", address},
        {"create", address, "--rows"},
        {"create", address, "--rows", "0"},
        {"create", address, "--rows", "dez"},
        {"create", address, "--empty", "--demo"},
        {"create", address, "--tudo"},
        {"count", address, "--demo"},
    };
    // Each case must end with 2, not the 1 of a failed command, and explain itself on standard
    // error.
    for (const QStringList &args : cases) {
        const Result result = standin(args);
        EXPECT_EQ(result.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(result.err.isEmpty()) << args.join(' ').toStdString();
    }
    // The address was valid in the cases that had one, so this shows that the arguments are
    // refused before a database is made.
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.db"}).isEmpty());
}

} // namespace
