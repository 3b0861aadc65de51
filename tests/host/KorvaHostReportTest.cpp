#include "support/FileSizeLimit.h"
#include "support/HostSessionTest.h"
#include "support/WorkbookFacts.h"

#include "platform/db/ServerAddress.h"
#include "platform/db/SqlText.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korva::test {
namespace {

const QByteArray kOldReport = "%PDF-1.4\n% last month's report\n";
// Past what the run writes to the stand-in's files (its log on SQLite, about 90 KB from empty),
// and short of the demo's whole report (over 300 KB).
constexpr rlim_t kFullDisk = 160 * 1024;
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
        env.remove(QStringLiteral("KORVA_USER"));
        env.remove(QStringLiteral("KORVA_PASSWORD"));
        for (auto it = environment.cbegin(); it != environment.cend(); ++it)
            env.insert(it.key(), it.value());
        process.setProcessEnvironment(env);
        process.setChildProcessModifier([fileSizeLimit, inChild] {
            if (fileSizeLimit > 0)
                FileSizeLimit::apply(fileSizeLimit);
            if (inChild)
                inChild();
        });
        process.start(program, arguments);
    }
    // `withinMs`: the run must have ended by then (a limit it was given, a signal it was sent).
    int finish(QProcess &process, int withinMs = 300000)
    {
        EXPECT_TRUE(process.waitForFinished(withinMs)) << "korva-host did not finish";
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
    // `layout`: the page's lines as laid out, a row of a table on one line.
    static QString pdfText(const QString &path, bool layout = false)
    {
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"),
                        layout ? QStringList{"-layout", path, "-"} : QStringList{path, QStringLiteral("-")});
        EXPECT_TRUE(pdftotext.waitForFinished(60000));
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }

    // The report of 2024 for company 1, the year of the generated notes.
    static QStringList report2024(const QString &pdf)
    {
        return {"--report-pdf", pdf, "--inicio", "01/01/2024", "--fim", "31/12/2024", "--empresa", "1"};
    }
    QString output(const QString &name) const { return out.filePath(name); }
    // The totals of the PDF's summary by currency symbol: the line "TOTAL" and the two after
    // it, each with its symbol first and its total last.
    static QHash<QString, double> pdfTotals(const QString &pdf)
    {
        const QStringList lines = pdfText(pdf, true).split(u'\n');
        const qsizetype total = lines.indexOf(QRegularExpression(QStringLiteral("\\s*TOTAL\\s.*")));
        EXPECT_GE(total, 0) << "no summary";
        QHash<QString, double> totals;
        for (qsizetype i = total; total >= 0 && i < total + 3 && i < lines.size(); ++i) {
            QStringList tokens = lines[i].split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            tokens.removeAll(QStringLiteral("TOTAL"));
            if (tokens.size() < 2)
                continue;
            QString amount = tokens.last().remove(u'.').replace(u',', u'.');
            const bool negative = amount.startsWith(u'(');
            totals.insert(tokens.first(), amount.remove(u'(').remove(u')').toDouble() * (negative ? -1 : 1));
        }
        return totals;
    }
    // Everything in the output folder, hidden files too.
    QStringList outputs() const
    {
        return QDir(out.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    static void writeOldReport(const QString &pdf)
    {
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(kOldReport);
    }
    // The backend of MARIA's run once the server computes its report query (the cursor's
    // DECLARE); invalid when the run ended first.
    QVariant reportQueryBackend(const QProcess &process) const
    {
        QVariant pid;
        for (int i = 0; i < 600 && !pid.isValid() && process.state() != QProcess::NotRunning; ++i) {
            QThread::msleep(100);
            pid = value(*admin, kReportQuery);
        }
        return pid;
    }
    static constexpr const char *kReportQuery =
        "SELECT pid FROM pg_catalog.pg_stat_activity WHERE usename = 'MARIA'"
        " AND datname = pg_catalog.current_database() AND query LIKE 'DECLARE%'";

    static QByteArray contents(const QString &pdf)
    {
        QFile file(pdf);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString err;
    QTemporaryDir out;
    // Set for the runs of korva-host besides the settings.
    QHash<QString, QString> environment;
};

TEST_P(KorvaHostReportTest, WritesTheLayoutOfTheFiltersToAPdfFile)
{
    const QString pdf = output(QStringLiteral("fornecedor.pdf"));
    ASSERT_EQ(runHost(report2024(pdf) << "--agrupar"
                                      << "fornecedor"),
              0)
        << err.toStdString();
    EXPECT_EQ(err.toStdString(), "") << "a successful run says nothing on standard error";
    ASSERT_TRUE(QFileInfo(pdf).size() > 0);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Relatório Analítico de Entradas (Fornecedor)")))
        << text.left(400).toStdString();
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

    // A period by name, printed as its dates would be.
    const QString week = QDate::currentDate().addDays(-6).toString(QStringLiteral("dd/MM/yyyy"));
    ASSERT_EQ(runHost({"--report-pdf", pdf, "--periodo", "ultimos-7-dias"}), 0) << err.toStdString();
    EXPECT_TRUE(pdfText(pdf).contains(week + QStringLiteral(" a ") + today));
    EXPECT_EQ(runHost({"--report-pdf", pdf, "--periodo", "hoje", "--inicio", today}), 2);
    EXPECT_TRUE(err.contains(QStringLiteral("korva-host: --periodo replaces --inicio and --fim"))) << err.toStdString();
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
        {{"--report-pdf", pdf, "--inicio", "31/12/2024", "--fim", "01/01/2024"},
         1,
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
        // SQLite's log grows while this test's own connection keeps the files open: empty it, so
        // that the limit falls on the PDF.
        if (isSqlite()) {
            for (const char *schema : {"korva", "korva_mat", "korva_fis", "korva_fin"})
                admin->execNative(QStringLiteral("PRAGMA %1.wal_checkpoint(TRUNCATE)").arg(QLatin1String(schema)));
        }
        EXPECT_EQ(runHost(longReport(pdf) + c.filter, c.fileSizeLimit), 1);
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
    for (const QString &target :
         {output(QStringLiteral("pasta.pdf")), output(QStringLiteral("fila.pdf")), QStringLiteral("/dev/full")}) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_EQ(runHost(report2024(target)), 1);
        EXPECT_TRUE(err.contains(QStringLiteral("Cannot write the file %1: it is not a regular file").arg(target)))
            << err.toStdString();
    }

    // Bytes that are not UTF-8 reach it through the shell as they are: "caf\xE9.pdf".
    QProcess shell;
    start(shell,
          QStringList{"-c", R"sh(out=$1; shift; exec "$@" --report-pdf "$out/$(printf 'caf\351.pdf')")sh", "sh",
                      out.path(), QStringLiteral(KORVA_HOST_BIN)} +
              report2024(output(QStringLiteral("ignorado.pdf"))).mid(2),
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
    admin.execNative(QStringLiteral("GRANT SELECT ON korva_mat.fornecedor TO ") +
                     db::quoteIdentifier(standin::postgresGroupRole(admin)));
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
    EXPECT_EQ(runHost(QStringList(report) << "--timeout"
                                          << "2"),
              1);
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
        // On PostgreSQL the signal comes while the server is seen computing the query.
        if (!isSqlite()) {
            ASSERT_TRUE(reportQueryBackend(process).isValid()) << "the run never waited for its rows";
        }
        ::kill(pid_t(process.processId()), signal);
        EXPECT_EQ(finish(process), 128 + signal) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("%1 was not written").arg(pdf))) << err.toStdString();
        EXPECT_EQ(outputs(), QStringList());
        if (!isSqlite()) {
            // The server stopped the statement rather than sleeping on for the client that left.
            for (int i = 0; i < 100 && value(*admin, kReportQuery).isValid(); ++i)
                QThread::msleep(100);
            EXPECT_FALSE(value(*admin, kReportQuery).isValid());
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
    const QVariant pid = reportQueryBackend(process);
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

// Another user of the machine (nobody), for files and links that are not the run's.
constexpr uid_t kOtherUser = 65534;

// The creation call of the temporary file, as strace saw it: no other user may open the file at
// any instant, so its mode is the owner's alone from the start.
TEST_P(KorvaHostReportTest, ThePdfIsTheOwnersAloneFromItsCreationAndRootGivesItBackToItsOwner)
{
    const QString pdf = output(QStringLiteral("anterior.pdf"));
    writeOldReport(pdf);
    ASSERT_EQ(::chmod(QFile::encodeName(pdf).constData(), 0640), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(pdf).constData(), kOtherUser, kOtherUser), 0);
    }
    const QString trace = settingsDir.filePath(QStringLiteral("strace.log"));
    QProcess process;
    start(process,
          QStringList{"-f", "-qq", "-e", "trace=open,openat,creat", "-o", trace, KORVA_HOST_BIN} + report2024(pdf), 0,
          QStringLiteral("strace"));
    ASSERT_EQ(finish(process), 0) << err.toStdString();
    QFile log(trace);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList creations = QString::fromUtf8(log.readAll())
                                      .split(QLatin1Char('\n'))
                                      .filter(QRegularExpression(QStringLiteral("/\\.anterior\\.pdf\\.\\w+\\.tmp\"")));
    ASSERT_EQ(creations.size(), 1) << creations.join('\n').toStdString();
    EXPECT_TRUE(creations.first().contains(QRegularExpression(QStringLiteral("O_CREAT.*, 0600\\) = \\d+$"))))
        << creations.first().toStdString();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(pdf).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(info.st_uid, root ? kOtherUser : ::geteuid());
    EXPECT_EQ(info.st_gid, root ? kOtherUser : ::getegid());
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("Relatório Analítico de Entradas")));
}

// A run never writes over what it reads, nor through a link another user planted in a folder
// open to everyone; "-" is standard output.
TEST_P(KorvaHostReportTest, AnOutputTheRunReadsOrALinkOfAnotherUserIsRefusedAndDashIsStandardOutput)
{
    struct Case {
        QString target;
        QString reason;
        QString kept; // the file whose bytes must stay
    };
    const QString settings = settingsDir.filePath(QStringLiteral("korva.ini"));
    const QString module = QStringLiteral(KORVA_MODULE_LIB);
    std::vector<Case> cases = {
        {settings, QStringLiteral("it is %1, which the program reads").arg(settings), settings},
        {module, QStringLiteral("it is %1, which the program reads").arg(module), module},
        {QStringLiteral("/dev/stdout"), QStringLiteral("it leads into /proc, to a file the program has open"), {}},
    };
    if (isSqlite()) {
        const QString database = QDir(server.address.mid(7)).filePath(QStringLiteral("korva_mat.db"));
        cases.push_back({database, QStringLiteral("it is %1, which the program reads").arg(database), database});
    }
    if (::geteuid() == 0) {
        const QString shared = output(QStringLiteral("tmp"));
        const QString important = output(QStringLiteral("importante.txt"));
        writeOldReport(important);
        ASSERT_TRUE(QDir(out.path()).mkdir(QStringLiteral("tmp")));
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        const QString planted = shared + QStringLiteral("/report.pdf");
        ASSERT_TRUE(QFile::link(important, planted));
        ASSERT_EQ(::lchown(QFile::encodeName(planted).constData(), kOtherUser, kOtherUser), 0);
        cases.push_back(
            {planted, QStringLiteral("it is a link that another user made in a folder open to everyone"), important});
    }
    // The same file, and the same kind of file: a database goes on changing as its log is
    // written back, but it is no PDF.
    const auto identity = [](const QString &file) {
        struct stat info {};
        ::stat(QFile::encodeName(file).constData(), &info);
        return std::pair{info.st_ino, contents(file).left(16)};
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const auto before = identity(c.kept);
        EXPECT_EQ(runHost(report2024(c.target)), 1);
        EXPECT_TRUE(err.startsWith(QStringLiteral("korva-host: Cannot write the file %1: %2").arg(c.target, c.reason)))
            << err.toStdString();
        if (!c.kept.isEmpty()) {
            EXPECT_EQ(identity(c.kept), before);
        }
    }

    QProcess process;
    start(process, report2024(QStringLiteral("-")));
    ASSERT_EQ(finish(process), 0) << err.toStdString();
    const QString streamed = output(QStringLiteral("saida.pdf"));
    {
        QFile file(streamed);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(process.readAllStandardOutput());
    }
    EXPECT_TRUE(pdfText(streamed).contains(QStringLiteral("Relatório Analítico de Entradas")));
}

// The CSV of a layout, read by Python's csv module: the layout's titles (its group's first), one
// line per item row, and per currency the sums the PDF prints in its summary.
TEST_P(KorvaHostReportTest, TheCsvHasTheLayoutsColumnsAndThePdfsTotals)
{
    const QString csv = output(QStringLiteral("fornecedor.csv"));
    const QString pdf = output(QStringLiteral("fornecedor.pdf"));
    const QStringList filtros = {"--inicio", "01/01/2024", "--fim", "31/12/2025", "--agrupar", "fornecedor"};
    ASSERT_EQ(runHost(QStringList{"--report-csv", csv} + filtros), 0) << err.toStdString();
    ASSERT_EQ(runHost(QStringList{"--report-pdf", pdf} + filtros), 0) << err.toStdString();

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {"-c",
                  "import csv, json, sys\n"
                  "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))\n"
                  "sums = {}\n"
                  "for r in rows[1:]:\n"
                  "    assert len(r) == len(rows[0]), r\n"
                  "    sums[r[14]] = round(sums.get(r[14], 0) + float(r[-1]), 2)\n"
                  "print(json.dumps({'header': rows[0], 'rows': len(rows) - 1, 'sums': sums}))\n",
                  csv});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject read = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    EXPECT_EQ(read.value("header").toVariant().toStringList(),
              QStringList({"Fornecedor", "Mod.",      "Esp.",     "Série",      "N°. Nota", "Entrada",
                           "Emissão",    "Usuário",   "Conta",    "CFOP",       "Código",   "Descrição Material",
                           "Qtde",       "Und",       "Moeda",    "Total Item", "IPI",      "ICMS ST",
                           "Frete",      "Desp. Ac.", "Desconto", "Total"}));
    EXPECT_GT(read.value("rows").toInt(), 100);

    const QJsonObject sums = read.value("sums").toObject();
    const QHash<QString, double> printed = pdfTotals(pdf);
    EXPECT_EQ(printed.size(), 3);
    for (auto it = printed.cbegin(); it != printed.cend(); ++it)
        EXPECT_DOUBLE_EQ(sums.value(it.key()).toDouble(), it.value()) << it.key().toStdString();

    // Standard output takes the same bytes.
    QProcess toStdout;
    start(toStdout, QStringList{"--report-csv", "-"} + filtros);
    ASSERT_EQ(finish(toStdout), 0) << err.toStdString();
    EXPECT_EQ(toStdout.readAllStandardOutput(), contents(csv));
}

// The report as a workbook, read by openpyxl and calculated again by LibreOffice: the header, the
// layout's columns with the group's first and one per currency, cells of their kinds, each group an
// outline level closed by SUBTOTALs whose values LibreOffice finds again, and the PDF's totals.
TEST_P(KorvaHostReportTest, TheWorkbookKeepsTheGroupsAndTotalsThatLibreOfficeCalculatesAgain)
{
    const QString xlsx = output(QStringLiteral("fornecedor.xlsx"));
    const QString csv = output(QStringLiteral("fornecedor.csv"));
    const QString pdf = output(QStringLiteral("fornecedor.pdf"));
    const QStringList filtros = {"--inicio", "01/01/2024", "--fim", "31/12/2025", "--agrupar", "fornecedor"};
    ASSERT_EQ(runHost(QStringList{"--report-xlsx", xlsx} + filtros), 0) << err.toStdString();
    ASSERT_EQ(runHost(QStringList{"--report-csv", csv} + filtros), 0) << err.toStdString();
    ASSERT_EQ(runHost(QStringList{"--report-pdf", pdf} + filtros), 0) << err.toStdString();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(xlsx).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    const QJsonObject facts = workbookFacts(xlsx, settingsDir.path());
    EXPECT_EQ(facts.value("sheet").toString(), QStringLiteral("Fornecedor"));
    const QStringList header = facts.value("header").toVariant().toStringList();
    ASSERT_GE(header.size(), 11);
    EXPECT_EQ(header.mid(0, 4), QStringList({"Relatório Analítico de Entradas (Fornecedor)", "Empresa: <Todas>",
                                             "Período: 01/01/2024 a 31/12/2025", "Fornecedor: < Todos >"}));
    EXPECT_TRUE(header.contains(QStringLiteral("Compras: Estoque e Aplicação Direta")));
    EXPECT_TRUE(header.last().startsWith(QStringLiteral("Emissão: "))) << header.last().toStdString();
    const QStringList titles = facts.value("titles").toVariant().toStringList();
    EXPECT_EQ(titles,
              QStringList({"Fornecedor", "Mod.",      "Esp.",     "Série",      "N°. Nota", "Entrada",
                           "Emissão",    "Usuário",   "Conta",    "CFOP",       "Código",   "Descrição Material",
                           "Qtde",       "Und",       "Moeda",    "Total Item", "IPI",      "ICMS ST",
                           "Frete",      "Desp. Ac.", "Desconto", "Total",      "Total R$", "Total US$",
                           "Total €"}));
    const int titlesRow = int(header.size()) + 2;
    EXPECT_EQ(facts.value("freeze").toString(), QStringLiteral("A%1").arg(titlesRow + 1));
    EXPECT_TRUE(facts.value("filter").toString().startsWith(QStringLiteral("A%1:").arg(titlesRow)));
    EXPECT_EQ(facts.value("printTitles").toString(), QStringLiteral("$%1:$%1").arg(titlesRow));
    EXPECT_TRUE(facts.value("landscape").toBool());
    EXPECT_TRUE(facts.value("fitToPage").toBool());

    // Every item row, in an outline level; a header row per note block.
    EXPECT_EQ(facts.value("items").toInt(), contents(csv).count("\r\n") - 1);
    EXPECT_GT(facts.value("groups").toInt(), 10);
    const QJsonArray kinds = facts.value("kinds").toArray();
    const QJsonArray formats = facts.value("formats").toArray();
    const auto kindOf = [&](const char *title) {
        return kinds.at(titles.indexOf(QString::fromUtf8(title))).toVariant().toStringList();
    };
    const auto formatOf = [&](const char *title) {
        return formats.at(titles.indexOf(QString::fromUtf8(title))).toVariant().toStringList();
    };
    EXPECT_EQ(kindOf("Entrada"), QStringList{"datetime"});
    EXPECT_EQ(formatOf("Entrada"), QStringList{"dd/mm/yyyy"});
    EXPECT_EQ(kindOf("N°. Nota"), QStringList{"int"});
    EXPECT_EQ(kindOf("Moeda"), QStringList{"str"});
    EXPECT_EQ(formatOf("Total"), QStringList{"#,##0.00;-#,##0.00"});
    EXPECT_EQ(formatOf("Qtde"), QStringList{"#,##0.000;-#,##0.000"});
    for (const char *amount : {"Total", "IPI", "Qtde"}) {
        for (const QString &kind : kindOf(amount))
            EXPECT_TRUE(kind == QLatin1String("int") || kind == QLatin1String("float"))
                << amount << " " << kind.toStdString();
    }

    // Every total a formula whose carried value LibreOffice finds again, and the summary the PDF's.
    EXPECT_GT(facts.value("formulas").toInt(), facts.value("groups").toInt());
    EXPECT_EQ(facts.value("mismatches").toArray().size(), 0)
        << QJsonDocument(facts.value("mismatches").toArray()).toJson().left(2000).toStdString();
    const QJsonObject summary = facts.value("summary").toObject();
    const QHash<QString, double> printed = pdfTotals(pdf);
    EXPECT_EQ(printed.size(), 3);
    EXPECT_EQ(summary.size(), 3);
    for (auto it = printed.cbegin(); it != printed.cend(); ++it)
        EXPECT_NEAR(summary.value(it.key()).toDouble(), it.value(), 0.005) << it.key().toStdString();

    // A workbook cannot be streamed.
    EXPECT_EQ(runHost(QStringList{"--report-xlsx", "-"} + filtros), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("a workbook is written to a file, not to standard output")))
        << err.toStdString();
}

// The lines a run that writes a file per group tells on standard output: code, name, pages (a
// workbook's item rows) and path each.
struct ArquivoTold {
    QString codigo, nome, path;
    int paginas = 0;
};
QList<ArquivoTold> arquivosTold(const QByteArray &output)
{
    QList<ArquivoTold> told;
    for (const QString &line : QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        EXPECT_EQ(fields.size(), 4) << line.toStdString();
        if (fields.size() == 4)
            told.append({fields[0], fields[1], fields[3], fields[2].toInt()});
    }
    return told;
}

// The supplier group headers of a PDF's text as pdftotext lays it out ("Fornecedor:  NAME" alone on
// its line; the page header's filter line names another field after it).
QStringList suppliersIn(const QString &text)
{
    static const QRegularExpression header(QStringLiteral("^\\s*Fornecedor:\\s+(\\S.*?)\\s*$"),
                                           QRegularExpression::MultilineOption);
    QStringList names;
    for (auto it = header.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!name.contains(QStringLiteral("Material:")) && !names.contains(name))
            names << name;
    }
    return names;
}

// Runs of a file per group.
class KorvaHostPorGrupoTest : public KorvaHostReportTest {
protected:
    // A report per `grupo` into the folder `name` of the output folder (made when missing) with
    // `output` (--report-pdf or --report-xlsx); the exit status must be `status`. The files told.
    QList<ArquivoTold> porGrupo(const char *output, const QString &name, const char *grupo, const QStringList &filtros,
                                int status = 0)
    {
        EXPECT_TRUE(QDir(out.path()).mkpath(name));
        QProcess process;
        start(process, QStringList{output, this->output(name), "--separar-por", grupo} + filtros);
        EXPECT_EQ(finish(process), status) << err.toStdString();
        return arquivosTold(process.readAllStandardOutput());
    }
};

// One whole report per supplier from one run: a file each, named by the supplier, holding that
// supplier alone with its own page numbers and summary; the summaries add up to the whole report's.
TEST_P(KorvaHostPorGrupoTest, APdfPerSupplierHoldsThatSupplierAloneAndTheirTotalsAddUpToTheWhole)
{
    const QStringList filtros = {"--inicio", "01/01/2024", "--fim", "31/12/2025"};
    const QString whole = output(QStringLiteral("todos.pdf"));
    ASSERT_EQ(runHost(QStringList{"--report-pdf", whole, "--agrupar", "fornecedor"} + filtros), 0) << err.toStdString();
    const QStringList suppliers = suppliersIn(pdfText(whole, true));
    ASSERT_GT(suppliers.size(), 5);

    const QString folder = output(QStringLiteral("fornecedores"));
    const QList<ArquivoTold> told = porGrupo("--report-pdf", QStringLiteral("fornecedores"), "fornecedor", filtros);

    QStringList names;
    QHash<QString, double> sums;
    for (const ArquivoTold &file : told) {
        SCOPED_TRACE(file.path.toStdString());
        names << file.nome;
        EXPECT_EQ(file.path,
                  QDir(folder).filePath(file.codigo + QStringLiteral(" - ") + file.nome + QStringLiteral(".pdf")));
        const QString text = pdfText(file.path, true);
        EXPECT_EQ(suppliersIn(text), QStringList{file.nome});
        // Its own pages, numbered from 1.
        const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
        EXPECT_EQ(pages.size() - (pages.last().trimmed().isEmpty() ? 1 : 0), file.paginas);
        static const QRegularExpression number(QStringLiteral("Página:\\s+(\\d+)"));
        EXPECT_EQ(number.match(pages.first()).captured(1), QStringLiteral("1"));
        const QHash<QString, double> totals = pdfTotals(file.path);
        for (auto it = totals.cbegin(); it != totals.cend(); ++it)
            sums[it.key()] += it.value();
    }
    names.sort();
    QStringList expected = suppliers;
    expected.sort();
    EXPECT_EQ(names, expected);
    const QHash<QString, double> printed = pdfTotals(whole);
    EXPECT_EQ(printed.size(), 3);
    for (auto it = printed.cbegin(); it != printed.cend(); ++it)
        EXPECT_NEAR(sums.value(it.key()), it.value(), 0.005) << it.key().toStdString();
    // Nothing else in the folder: no temporary file.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
              told.size());
}

// A workbook per family, each a whole report workbook of its family; the failure of one file keeps
// those finished before it and leaves no temporary file; the option's misuses are refused.
TEST_P(KorvaHostPorGrupoTest, AWorkbookPerFamilyAndARunThatFailsHalfWayKeepsTheFilesItFinished)
{
    const QStringList filtros = {"--inicio", "01/01/2024", "--fim", "31/12/2025", "--fornecedor", "15"};
    const QString whole = output(QStringLiteral("todas.xlsx"));
    ASSERT_EQ(runHost(QStringList{"--report-xlsx", whole, "--agrupar", "familia"} + filtros), 0) << err.toStdString();
    const QJsonObject all = workbookFacts(whole, settingsDir.path(), true);

    const QString folder = output(QStringLiteral("familias"));
    const QList<ArquivoTold> told = porGrupo("--report-xlsx", QStringLiteral("familias"), "familia", filtros);
    ASSERT_GT(told.size(), 2);
    int items = 0;
    QHash<QString, double> sums;
    for (const ArquivoTold &file : told) {
        SCOPED_TRACE(file.path.toStdString());
        EXPECT_TRUE(file.path.endsWith(file.codigo + QStringLiteral(" - ") + file.nome + QStringLiteral(".xlsx")));
        const QJsonObject facts = workbookFacts(file.path, settingsDir.path(), true);
        EXPECT_EQ(facts.value("sheet").toString(), QStringLiteral("Família-Grupo"));
        EXPECT_EQ(facts.value("items").toInt(), file.paginas);
        // Its rows are its family's alone.
        EXPECT_GE(facts.value("groups").toInt(), 1);
        items += facts.value("items").toInt();
        const QJsonObject summary = facts.value("summary").toObject();
        for (auto it = summary.begin(); it != summary.end(); ++it)
            sums[it.key()] += it.value().toDouble();
    }
    EXPECT_EQ(items, all.value("items").toInt());
    const QJsonObject summary = all.value("summary").toObject();
    for (auto it = summary.begin(); it != summary.end(); ++it)
        EXPECT_NEAR(sums.value(it.key()), it.value().toDouble(), 0.005) << it.key().toStdString();

    // The second file cannot be put in place (a folder has its name): the first stays whole.
    const QString failing = output(QStringLiteral("falha"));
    ASSERT_TRUE(QDir(failing).mkpath(QFileInfo(told[1].path).fileName()));
    const QList<ArquivoTold> before = porGrupo("--report-xlsx", QStringLiteral("falha"), "familia", filtros, 1);
    ASSERT_EQ(before.size(), 1);
    EXPECT_EQ(workbookFacts(before[0].path, settingsDir.path(), true).value("items").toInt(), told[0].paginas);
    EXPECT_EQ(
        QDir(failing).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
        QStringList({QFileInfo(told[0].path).fileName(), QFileInfo(told[1].path).fileName()}));

    const struct {
        QStringList arguments;
        QString says;
    } refused[] = {
        {{"--report-csv", folder, "--separar-por", "familia"},
         "--separar-por takes --report-pdf FOLDER or --report-xlsx FOLDER"},
        {{"--report-pdf", "-", "--separar-por", "familia"},
         "--separar-por writes files into a folder, not to standard output"},
        {{"--report-pdf", folder, "--separar-por", "familia", "--agrupar", "material"},
         "--separar-por familia writes the layout --agrupar familia"},
        {{"--report-pdf", folder, "--separar-por", "nenhum"},
         "--separar-por takes one of: fornecedor|material|familia"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.arguments.join(u' ').toStdString());
        EXPECT_EQ(runHost(r.arguments), 2);
        EXPECT_TRUE(err.contains(QStringLiteral("korva-host: ") + r.says)) << err.toStdString();
    }
    EXPECT_EQ(runHost({"--report-pdf", whole, "--separar-por", "familia"}), 1);
    EXPECT_TRUE(err.contains(whole + QStringLiteral(" is not a folder"))) << err.toStdString();
}

// User names come from --user, the address, KORVA_USER, the settings (MARIA here), first to
// last; the user decides which companies the run may report on (JOAO only sees company 1).
TEST_P(KorvaHostReportTest, TheUserComesFromTheFirstPlaceThatNamesItAndTwoThatDisagreeAreRefused)
{
    standin::createUser(*admin, QStringLiteral("JOAO"), userPassword());
    const QString bare = db::ServerAddress::split(server.address).address;
    const auto withUser = [&](const char *user) {
        return QString(bare).replace(QStringLiteral("://"), QStringLiteral("://%1@").arg(QLatin1String(user)));
    };
    const QString notSeen = QStringLiteral("--empresa 2: there is no such company, or the user may not see it");
    struct Case {
        const char *what;
        QStringList arguments;
        QString korvaUser;
        int status;
        QString says;
    };
    std::vector<Case> cases = {
        {"the settings' user", {}, {}, 0, {}},
        {"--user over the settings", {"--user", "JOAO"}, {}, 1, notSeen},
        {"KORVA_USER over the settings", {}, QStringLiteral("JOAO"), 1, notSeen},
        {"two places that disagree",
         {"--user", "JOAO"},
         QStringLiteral("MARIA"),
         2,
         QStringLiteral("the user is \"JOAO\" in --user but \"MARIA\" in KORVA_USER")},
    };
    if (!isSqlite()) {
        cases.push_back({"the address over the settings", {"--server", withUser("JOAO")}, {}, 1, notSeen});
        cases.push_back({"the address against --user",
                         {"--server", withUser("JOAO"), "--user", "MARIA"},
                         {},
                         2,
                         QStringLiteral("the user is \"MARIA\" in --user but \"JOAO\" in the server address")});
    }
    // The settings' password is MARIA's; JOAO's (the same here) comes from the environment.
    if (!isSqlite())
        environment.insert(QStringLiteral("KORVA_PASSWORD"), userPassword());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        environment.insert(QStringLiteral("KORVA_USER"), c.korvaUser);
        const QString pdf = output(QStringLiteral("empresa2.pdf"));
        EXPECT_EQ(
            runHost(report2024(pdf).replaceInStrings(QRegularExpression(QStringLiteral("^1$")), QStringLiteral("2")) +
                    c.arguments),
            c.status)
            << err.toStdString();
        if (!c.says.isEmpty()) {
            EXPECT_TRUE(err.contains(QStringLiteral("korva-host: ") + c.says)) << err.toStdString();
        }
        QFile::remove(pdf);
    }
}

KORVA_HOST_SESSION_ENGINES(KorvaHostReportTest);
KORVA_HOST_SESSION_ENGINES(KorvaHostPorGrupoTest);
INSTANTIATE_TEST_SUITE_P(Engines, KorvaHostServerLossTest, ::testing::Values(Engine::PostgreSQL),
                         [](const auto &info) { return engineName(info.param); });

// Scheduled runs that overlap on SQLite: another connection reading all along (a long report of
// its own) holds the files no run may wait for beyond its busy wait, and all three succeed.
class KorvaHostOverlapTest : public KorvaHostReportTest {};

TEST_P(KorvaHostOverlapTest, OverlappingRunsWhileAnotherReadsAllSucceedWithTheirPages)
{
    const std::unique_ptr<db::Session> reader = openHostSession(QStringLiteral("reader"));
    QSqlQuery reading(reader->connection());
    reading.setForwardOnly(true);
    // Every file of the stand-in, as a report does (its companies and permissions are in korva).
    ASSERT_TRUE(reading.exec(QStringLiteral("SELECT * FROM korva.usuario_empresa, korva_fis.empresa, korva_fin.indice,"
                                            " korva_mat.item_entrada")));
    ASSERT_TRUE(reading.next()) << "the reader's transaction is open while it has rows to read";
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < 3; ++i) {
        runs.push_back(std::make_unique<QProcess>());
        start(*runs.back(), report2024(output(QStringLiteral("r%1.pdf").arg(i))));
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(finish(*runs[std::size_t(i)]), 0) << err.toStdString();
        EXPECT_TRUE(pdfText(output(QStringLiteral("r%1.pdf").arg(i))).contains(QStringLiteral("TOTAL")));
    }
    EXPECT_TRUE(reading.next()) << "the reader read on";
}

INSTANTIATE_TEST_SUITE_P(Engines, KorvaHostOverlapTest, ::testing::Values(Engine::SQLite),
                         [](const auto &info) { return engineName(info.param); });

// A run blocked on a lock that another member of the group took: its limit and signals still end
// it, soon, wherever it waits.
class KorvaHostLockTest : public KorvaHostReportTest {
protected:
    // A session of the administrator holds `table` in ACCESS EXCLUSIVE mode until unlock(); a
    // session of its own, since pg_stat_activity stays as it was within a transaction.
    void lock(const char *table)
    {
        locker = db::Session::open(server.address, server.adminUser, server.adminPassword, QStringLiteral("locker"));
        locker->execNative(QStringLiteral("BEGIN"));
        locker->execNative(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(QLatin1String(table)));
    }
    void unlock() { locker.reset(); }
    // Whether MARIA's run is seen waiting for a lock.
    bool waitsForALock(const QProcess &process) const
    {
        for (int i = 0; i < 300 && process.state() != QProcess::NotRunning; ++i) {
            if (value(*admin, QStringLiteral("SELECT pid FROM pg_catalog.pg_stat_activity WHERE usename = 'MARIA'"
                                             " AND datname = pg_catalog.current_database()"
                                             " AND wait_event_type = 'Lock'"))
                    .isValid())
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    std::unique_ptr<db::Session> locker;
};

TEST_P(KorvaHostLockTest, TheLimitBoundsARunBlockedOnTheSessionTable)
{
    lock("korva.korva_session");
    const QString pdf = output(QStringLiteral("bloqueado.pdf"));
    QProcess process;
    start(process, report2024(pdf) << "--timeout"
                                   << "3");
    // Well before the lock goes; without a limit the run would wait for it.
    EXPECT_EQ(finish(process, 20000), 1) << err.toStdString();
    unlock();
    EXPECT_EQ(err.toStdString(), "korva-host: the report took longer than 3 s\n");
    EXPECT_EQ(outputs(), QStringList());
}

TEST_P(KorvaHostLockTest, ASignalEndsARunBlockedOnALockAtOnce)
{
    // The company list, which the run reads once it takes signals for itself.
    lock("korva_fis.empresa");
    const QString pdf = output(QStringLiteral("bloqueado.pdf"));
    QProcess process;
    start(process, report2024(pdf));
    ASSERT_TRUE(waitsForALock(process)) << "the run never waited for the lock";
    ::kill(pid_t(process.processId()), SIGTERM);
    EXPECT_EQ(finish(process, 10000), 128 + SIGTERM) << err.toStdString();
    unlock();
    EXPECT_TRUE(err.contains(QStringLiteral("korva-host: Interrupted by SIGTERM: %1 was not written").arg(pdf)))
        << err.toStdString();
    EXPECT_EQ(outputs(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Engines, KorvaHostLockTest, ::testing::Values(Engine::PostgreSQL),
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
        start(process,
              {"--report-pdf", output(QStringLiteral("quieto.pdf")), "--inicio", "01/01/2024", "--fim", "31/01/2024",
               "--quiet"},
              0, QStringLiteral(KORVA_HOST_BIN), inChild);
    });
    EXPECT_EQ(quiet.toStdString(), "");
}

KORVA_HOST_SESSION_ENGINES(KorvaHostLongReportTest);

} // namespace
} // namespace korva::test
