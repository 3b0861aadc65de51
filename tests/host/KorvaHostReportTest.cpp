#include "support/FileSizeLimit.h"
#include "support/HostSessionTest.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QRegularExpression>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <pty.h>
#include <unistd.h>
#include <sys/stat.h>
#include <vector>

namespace korva::test {
namespace {

const QByteArray kOldReport = "%PDF-1.4\n% last month's report\n";
// Past the stand-in's own files, which the run writes to (under 48 KB), and short of the demo
// report (over 96 KB since its fonts are subsets).
constexpr rlim_t kFullDisk = 64 * 1024;
// Rows that keep a run writing pages for several seconds.
constexpr qint64 kLongRows = 100000;

QStringList longReport(const QString &pdf)
{
    return {"--report-pdf", pdf, "--inicio", "01/01/2024", "--fim", "31/12/2025"};
}

// korva-host --report-pdf on the demo data, as outside scripts run it.
class KorvaHostReportTest : public HostSessionTest {
protected:
    standin::Content content() const override { return standin::Content::Demo; }

    void SetUp() override
    {
        HostSessionTest::SetUp();
        ASSERT_TRUE(out.isValid());
    }

    // Started, not waited for; a `fileSizeLimit` (bytes) is a full disk for it; `inChild` runs in
    // the child before korva-host starts.
    void start(QProcess &process, const QStringList &arguments, rlim_t fileSizeLimit = 0,
               const QString &program = QStringLiteral(KORVA_HOST_BIN), std::function<void()> inChild = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVA_SETTINGS"), settingsDir.filePath(QStringLiteral("korva.ini")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR")); // as a scheduler runs it
        process.setProcessEnvironment(env);
        process.setChildProcessModifier([fileSizeLimit, inChild] {
            if (fileSizeLimit > 0)
                FileSizeLimit::apply(fileSizeLimit);
            if (inChild)
                inChild();
        });
        process.start(program, arguments);
    }
    int finish(QProcess &process)
    {
        EXPECT_TRUE(process.waitForFinished(300000)) << "korva-host did not finish";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "korva-host crashed";
        err = QString::fromUtf8(process.readAllStandardError());
        return process.exitCode();
    }
    int runHost(const QStringList &arguments, rlim_t fileSizeLimit = 0)
    {
        QProcess process;
        start(process, arguments, fileSizeLimit);
        return finish(process);
    }
    static QString pdfText(const QString &path)
    {
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        EXPECT_TRUE(pdftotext.waitForFinished(60000));
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }

    // The report of 2024 for company 1, the year of the generated notes.
    static QStringList report2024(const QString &pdf)
    {
        return {"--report-pdf", pdf, "--inicio", "01/01/2024", "--fim", "31/12/2024", "--empresa", "1"};
    }
    QString output(const QString &name) const { return out.filePath(name); }
    // Everything in the output folder, hidden files too.
    QStringList outputs() const
    {
        return QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                          QDir::Name);
    }
    static void writeOldReport(const QString &pdf)
    {
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(kOldReport);
    }
    static QByteArray contents(const QString &pdf)
    {
        QFile file(pdf);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString err;
    QTemporaryDir out;
};

TEST_P(KorvaHostReportTest, WritesTheLayoutOfTheFiltersToAPdfFile)
{
    const QString pdf = output(QStringLiteral("fornecedor.pdf"));
    ASSERT_EQ(runHost(report2024(pdf) << "--agrupar" << "fornecedor"), 0) << err.toStdString();
    EXPECT_EQ(err.toStdString(), "") << "a successful run says nothing on standard error";
    ASSERT_TRUE(QFileInfo(pdf).size() > 0);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Relatório Analítico de Entradas (Fornecedor)"))) << text.left(400).toStdString();
}

TEST_P(KorvaHostReportTest, TheDemoHasNotesOnTheDayItIsMadeWhichTheDefaultPeriodShows)
{
    // No period given: today to today, as the window opens.
    const QString pdf = output(QStringLiteral("hoje.pdf"));
    ASSERT_EQ(runHost({"--report-pdf", pdf}), 0) << err.toStdString();
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(today + QStringLiteral(" a ") + today)) << text.left(600).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("TOTAL")));
    EXPECT_GE(text.count(today), 2) << "rows entered today besides the period";
}

TEST_P(KorvaHostReportTest, ARefusedInputPrintsItsMessageUnderTheProgramsNameAndFails)
{
    const QString pdf = output(QStringLiteral("nada.pdf"));
    const QStringList year = {"--report-pdf", pdf, "--inicio", "01/01/2024", "--fim", "31/12/2024"};
    const struct {
        QStringList arguments;
        int status;
        const char *says;
    } cases[] = {
        {{"--report-pdf", pdf, "--inicio", "31/12/2024", "--fim", "01/01/2024"}, 1,
         "Data inicial não pode ser maior que a final!"},
        {year + QStringList{"--fornecedor", "nan"}, 2, "--fornecedor takes a whole number"},
        {year + QStringList{"--moeda", "inf"}, 2, "--moeda takes a whole number"},
        {year + QStringList{"--familia", "1.5"}, 2, "--familia takes a whole number"},
        {year + QStringList{"--empresa", "6"}, 1, "--empresa 6: there is no such company, or the user may not see it"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.says);
        EXPECT_EQ(runHost(c.arguments), c.status);
        EXPECT_TRUE(err.contains(QStringLiteral("korva-host: ") + QString::fromUtf8(c.says))) << err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }
}

TEST_P(KorvaHostReportTest, AFailedRunLeavesTheOldFileByteForByteAndACompletedOneReplacesIt)
{
    const QString pdf = output(QStringLiteral("anterior.pdf"));
    writeOldReport(pdf);
    ASSERT_EQ(::chmod(QFile::encodeName(pdf).constData(), 0640), 0);
    const struct {
        const char *what;
        QStringList filter;
        rlim_t fileSizeLimit;
        const char *says;
    } failures[] = {
        {"a refused filter", {"--fornecedor", "999999"}, 0, "O Fornecedor informado não foi encontrado!"},
        {"a full disk", {}, kFullDisk, "File too large"},
    };
    for (const auto &c : failures) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(runHost(report2024(pdf) + c.filter, c.fileSizeLimit), 1);
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.says))) << err.toStdString();
        EXPECT_EQ(contents(pdf), kOldReport);
        EXPECT_EQ(outputs(), QStringList{QStringLiteral("anterior.pdf")});
    }

    ASSERT_EQ(runHost(report2024(pdf)), 0) << err.toStdString();
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("Relatório Analítico de Entradas")));
    EXPECT_EQ(outputs(), QStringList{QStringLiteral("anterior.pdf")});
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(pdf).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "the new file has the permissions of the one it replaced";
}

TEST_P(KorvaHostReportTest, AnOutputThatIsNotAFileOrCannotBeNamedAsGivenIsRefused)
{
    ASSERT_TRUE(QDir(out.path()).mkdir(QStringLiteral("pasta.pdf")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(output(QStringLiteral("fila.pdf"))).constData(), 0600), 0);
    for (const QString &target : {output(QStringLiteral("pasta.pdf")), output(QStringLiteral("fila.pdf")),
                                  QStringLiteral("/dev/full")}) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_EQ(runHost(report2024(target)), 1);
        EXPECT_TRUE(err.contains(QStringLiteral("Cannot write the file %1: it is not a regular file").arg(target)))
            << err.toStdString();
    }

    // Bytes that are not UTF-8 reach it through the shell as they are: "caf\xE9.pdf".
    QProcess shell;
    start(shell,
          QStringList{"-c", R"sh(out=$1; shift; exec "$@" --report-pdf "$out/$(printf 'caf\351.pdf')")sh", "sh", out.path(),
                      QStringLiteral(KORVA_HOST_BIN)}
              + report2024(output(QStringLiteral("ignorado.pdf"))).mid(2),
          0, QStringLiteral("/bin/sh"));
    EXPECT_EQ(finish(shell), 2);
    EXPECT_TRUE(err.contains(QStringLiteral("is not UTF-8 text and cannot be used as given"))) << err.toStdString();

    EXPECT_EQ(outputs(), (QStringList{"fila.pdf", "pasta.pdf"}));
    EXPECT_TRUE(QFileInfo(output(QStringLiteral("pasta.pdf"))).isDir());
}

// The report query waits on the server: the supplier table, which it joins, becomes a view
// that takes minutes before its first row.
void slowSuppliers(db::Session &admin, bool sqlite)
{
    admin.execNative(QStringLiteral("ALTER TABLE korva_mat.fornecedor RENAME TO fornecedor_dados"));
    if (sqlite) {
        admin.execNative(QStringLiteral(
            "CREATE VIEW korva_mat.fornecedor AS SELECT f.* FROM fornecedor_dados f, (WITH RECURSIVE c(x) AS "
            "(SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 10000000000000) SELECT max(x) FROM c)"));
        return;
    }
    admin.execNative(QStringLiteral("CREATE VIEW korva_mat.fornecedor AS SELECT f.* FROM korva_mat.fornecedor_dados f"
                                    " CROSS JOIN pg_catalog.pg_sleep(600) s"));
    admin.execNative(QStringLiteral("GRANT SELECT ON korva_mat.fornecedor TO korva_usuario"));
}

void normalSuppliers(db::Session &admin)
{
    admin.execNative(QStringLiteral("DROP VIEW korva_mat.fornecedor"));
    admin.execNative(QStringLiteral("ALTER TABLE korva_mat.fornecedor_dados RENAME TO fornecedor"));
}

// An unattended run ends when its limit passes: the command line's or the server's own
// statement_timeout of the user, which the cursor that reads the report's rows obeys as well.
TEST_P(KorvaHostReportTest, ARunThatTakesTooLongStopsWithItsMessageAndLeavesNoFile)
{
    slowSuppliers(*admin, isSqlite());
    const QStringList report = report2024(output(QStringLiteral("lento.pdf")));
    EXPECT_EQ(runHost(QStringList(report) << "--timeout" << "2"), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("the report took longer than 2 s"))) << err.toStdString();
    EXPECT_EQ(outputs(), QStringList());

    if (!isSqlite()) {
        admin->execNative(QStringLiteral("DO $$ BEGIN EXECUTE pg_catalog.format("
                                         "'ALTER ROLE %I IN DATABASE %I SET statement_timeout = 1000', 'MARIA',"
                                         " pg_catalog.current_database()); END $$"));
        EXPECT_EQ(runHost(report), 1);
        EXPECT_TRUE(err.contains(QStringLiteral("canceling statement due to statement timeout"))) << err.toStdString();
        EXPECT_EQ(outputs(), QStringList());
    }
}

// Whether the process has its own handler for `signal` (/proc's SigCgt mask): the run has
// begun to take Ctrl+C and SIGTERM for itself.
bool catches(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QRegularExpression caught(QStringLiteral("^SigCgt:\\s*([0-9a-f]+)$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = caught.match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() && (m.captured(1).toULongLong(nullptr, 16) >> (signal - 1) & 1) != 0;
}

// The server takes minutes over the query: the signal stops it there, not at the first page.
TEST_P(KorvaHostReportTest, ASignalWhileTheServerComputesTheQueryStopsTheRunThere)
{
    slowSuppliers(*admin, isSqlite());
    const QString pdf = output(QStringLiteral("lento.pdf"));
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        QProcess process;
        start(process, report2024(pdf));
        // Once the run handles the signal, it is noted however far the run has come.
        for (int i = 0; i < 600 && !catches(process.processId(), signal) && process.state() != QProcess::NotRunning;
             ++i)
            QThread::msleep(50);
        ASSERT_TRUE(catches(process.processId(), signal)) << "the run never began";
        ::kill(pid_t(process.processId()), signal);
        EXPECT_EQ(finish(process), 128 + signal) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("%1 was not written").arg(pdf))) << err.toStdString();
        EXPECT_EQ(outputs(), QStringList());
        if (!isSqlite()) {
            // The server stopped the statement rather than sleeping on for the client that left.
            const QString running =
                QStringLiteral("SELECT count(*) FROM pg_catalog.pg_stat_activity WHERE usename = 'MARIA'"
                               " AND datname = pg_catalog.current_database() AND query LIKE 'DECLARE%'");
            for (int i = 0; i < 100 && value(*admin, running).toInt() > 0; ++i)
                QThread::msleep(100);
            EXPECT_EQ(value(*admin, running).toInt(), 0);
        }
    }
}

// The server ends the run's backend while it waits for the report's rows: the message says
// what happened and that the next run connects again, which it does. (SQLite has no server
// to lose.)
class KorvaHostServerLossTest : public KorvaHostReportTest {};

TEST_P(KorvaHostServerLossTest, AServerLostMidRunSaysSoAndTheNextRunWorks)
{
    slowSuppliers(*admin, false);
    const QString pdf = output(QStringLiteral("perdido.pdf"));
    const QStringList report = report2024(pdf);
    QProcess process;
    start(process, report);
    const QString waiting = QStringLiteral("SELECT pid FROM pg_catalog.pg_stat_activity WHERE usename = 'MARIA'"
                                           " AND datname = pg_catalog.current_database() AND query LIKE 'DECLARE%'");
    QVariant pid;
    for (int i = 0; i < 600 && !pid.isValid() && process.state() != QProcess::NotRunning; ++i) {
        QThread::msleep(100);
        pid = value(*admin, waiting);
    }
    ASSERT_TRUE(pid.isValid()) << "the run never waited for its rows";
    exec(*admin, QStringLiteral("SELECT pg_catalog.pg_terminate_backend(?)"), {pid});
    EXPECT_EQ(finish(process), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("The connection to the database server was lost. The next run connects "
                                            "again.")))
        << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("()"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("database not open"))) << err.toStdString();
    EXPECT_EQ(outputs(), QStringList());

    normalSuppliers(*admin);
    EXPECT_EQ(runHost(report), 0) << err.toStdString();
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
}

KORVA_HOST_SESSION_ENGINES(KorvaHostReportTest);
INSTANTIATE_TEST_SUITE_P(Engines, KorvaHostServerLossTest, ::testing::Values(Engine::PostgreSQL),
                         [](const auto &info) { return engineName(info.param); });

// The same report on a stand-in large enough that the run is still writing when it is stopped.
class KorvaHostLongReportTest : public KorvaHostReportTest {
protected:
    standin::Content content() const override { return standin::Content::Scale; }
    qint64 scaleRows() const override { return kLongRows; }
};

TEST_P(KorvaHostLongReportTest, ARunStoppedMidwayLeavesTheOldFileByteForByteAndNothingElse)
{
    struct Case {
        const char *what;
        int signal; // 0: the server ends the session
        bool existing;
        int exitCode;
    };
    std::vector<Case> cases = {
        {"Ctrl+C", SIGINT, true, 128 + SIGINT},
        {"a scheduler's SIGTERM", SIGTERM, true, 128 + SIGTERM},
        {"SIGTERM with no file before", SIGTERM, false, 128 + SIGTERM},
    };
    if (!isSqlite())
        cases.push_back({"the backend terminated", 0, true, 1});
    const QString pdf = output(QStringLiteral("anterior.pdf"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(pdf);
        if (c.existing)
            writeOldReport(pdf);
        const QStringList before = outputs();
        QProcess process;
        start(process, longReport(pdf));
        // The run is writing pages once its temporary file is there.
        while (outputs() == before && process.state() != QProcess::NotRunning)
            process.waitForFinished(10);
        ASSERT_EQ(process.state(), QProcess::Running)
            << "the run ended before it was stopped: " << process.readAllStandardError().toStdString();
        if (c.signal != 0)
            ::kill(pid_t(process.processId()), c.signal);
        else
            // This test's database only: other tests run as the same user at the same time.
            exec(*admin,
                 QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                " WHERE usename = ? AND datname = current_database()"),
                 {QString::fromLatin1(kUser)});
        EXPECT_EQ(finish(process), c.exitCode) << err.toStdString();
        EXPECT_EQ(outputs(), before);
        if (c.existing) {
            EXPECT_EQ(contents(pdf), kOldReport);
        }
    }
}

// What korva-host writes on its standard error when that is a terminal: the child's standard
// error is a new pseudo-terminal, read while it runs.
QByteArray terminalErrors(const std::function<void(QProcess &, const std::function<void()> &)> &start)
{
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return {};
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    QProcess process;
    start(process, [slave] { ::dup2(slave, STDERR_FILENO); });
    ::close(slave);
    QByteArray written;
    const auto drain = [&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            written.append(buffer, n);
    };
    while (!process.waitForFinished(20))
        drain();
    drain();
    ::close(master);
    EXPECT_EQ(process.exitCode(), 0) << written.toStdString();
    return written;
}

TEST_P(KorvaHostLongReportTest, OnATerminalTheRunTellsHowFarItHasComeOnOneLineUnlessQuiet)
{
    const QString pdf = output(QStringLiteral("longo.pdf"));
    const QByteArray written = terminalErrors([&](QProcess &process, const std::function<void()> &inChild) {
        start(process, longReport(pdf), 0, QStringLiteral(KORVA_HOST_BIN), inChild);
    });
    // Each update goes back to the line's start and erases what a longer one left; the terminal
    // turns the final line break into CR LF.
    ASSERT_TRUE(written.endsWith("\x1b[K\r\n")) << written.toStdString();
    const QList<QByteArray> updates = written.chopped(2).split('\r');
    ASSERT_GE(updates.size(), 2);
    EXPECT_EQ(updates.first(), "");
    const QRegularExpression line(QStringLiteral("^korva-host: (\\d+) rows read, (\\d+) pages written, \\d+\\.\\d s$"));
    qint64 rows = 0;
    int pages = 0;
    for (const QByteArray &update : updates.mid(1)) {
        const QRegularExpressionMatch m = line.match(QString::fromUtf8(update.chopped(3)));
        ASSERT_TRUE(m.hasMatch() && update.endsWith("\x1b[K")) << update.toStdString();
        EXPECT_GE(m.captured(1).toLongLong(), rows);
        EXPECT_GT(m.captured(2).toInt(), pages);
        rows = m.captured(1).toLongLong();
        pages = m.captured(2).toInt();
    }
    // The last line tells the whole run.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(60000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression(QStringLiteral("\\nPages: +%1\\n").arg(pages))))
        << pages;
    EXPECT_GT(rows, pages);

    const QByteArray quiet = terminalErrors([&](QProcess &process, const std::function<void()> &inChild) {
        start(process, longReport(output(QStringLiteral("quieto.pdf"))) << "--fim" << "31/01/2024" << "--quiet", 0,
              QStringLiteral(KORVA_HOST_BIN), inChild);
    });
    EXPECT_EQ(quiet.toStdString(), "");
}

KORVA_HOST_SESSION_ENGINES(KorvaHostLongReportTest);

} // namespace
} // namespace korva::test
