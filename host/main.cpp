// korva-host: the demo host. Opens a session, leaves the module its session rows, loads the
// module, hands the session over and opens the report window (or runs the report to a PDF file).
#include "host/HostOptions.h"
#include "host/ModuleLibrary.h"
#include "host/korva_host.h"
#include "platform/core/Error.h"
#include "platform/core/ProgramMessage.h"
#include "platform/db/Session.h"
#include "platform/db/SqlText.h"
#include "platform/db/Watchdog.h"
#include "server/StandIn.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace korva;

constexpr int kFailed = 1;
constexpr int kUsageError = 2;

struct SessionCloser {
    void operator()(KorvaSession *session) const { korva_session_close(session); }
};
using HostSession = std::unique_ptr<KorvaSession, SessionCloser>;

void exec(KorvaSession *session, const QString &sql)
{
    if (korva_session_exec(session, sql.toUtf8().constData()) != 0)
        throw Error(QString::fromUtf8(korva_host_last_error()));
}

// The rows the module takes over in DBSync: its parameters, behind the prefix it looks for.
// The password stays out of the table.
void writeSessionRows(KorvaSession *session, const host::HostOptions &options)
{
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("LANGUAGE"), QString::number(options.language)},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(options.company)},
        {QStringLiteral("SERVER NAME"), options.server},
        {QStringLiteral("USER NAME"), options.user},
    };
    int order = 0;
    for (const auto &[name, value] : rows) {
        exec(session, QStringLiteral("INSERT INTO korva.korva_session (name, c_value, n_value) VALUES (%1, %2, %3)")
                          .arg(db::quoteLiteral(QStringLiteral("*BDE*") + name), db::quoteLiteral(value))
                          .arg(++order));
    }
    // The host's session has its current company, as the suite's own host sets it.
    exec(session, QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(%1); END;").arg(options.company));
}

void check(const host::ModuleLibrary &module, int status)
{
    if (status != 0)
        throw Error(module.lastError());
}

host::ModuleLibrary loadModule(const host::HostOptions &options)
{
    return host::ModuleLibrary(options.modulePath.isEmpty() ? host::ModuleLibrary::defaultPath() : options.modulePath);
}

// The module logs in by itself and prints a line for each thing it checked.
int runCheck(const host::HostOptions &options)
{
    // A login on the SQLite stand-in needs its server functions, as korva_session_open registers them.
    standin::install();
    host::ModuleLibrary module = loadModule(options);
    QTextStream out(stdout);
    const auto print = [](const char *line, void *stream) {
        *static_cast<QTextStream *>(stream) << QString::fromUtf8(line) << Qt::endl;
    };
    const int status = module.KorvaCheck(options.server.toUtf8().constData(), options.user.toUtf8().constData(),
                                         options.password.toUtf8().constData(), print, &out);
    if (status < 0)
        throw Error(module.lastError());
    check(module, module.LibExit());
    return status;
}

// The run's limit, counted from the start of the program: connecting, the session rows, the
// module's own statements and the report all come under it.
class RunLimit {
public:
    RunLimit(int seconds, const QElapsedTimer &started) : m_seconds(seconds), m_started(started) {}
    bool set() const { return m_seconds > 0; }
    std::chrono::milliseconds left() const
    {
        return std::max(std::chrono::milliseconds(0),
                        std::chrono::milliseconds(qint64(m_seconds) * 1000 - m_started.elapsed()));
    }
    bool passed() const { return set() && left().count() == 0; }
    QString message() const { return QStringLiteral("the report took longer than %1 s").arg(m_seconds); }

private:
    int m_seconds;
    QElapsedTimer m_started;
};

HostSession openSession(const host::HostOptions &options, const RunLimit &limit)
{
    // libpq's own wait for the server, bounded by what is left (it counts whole seconds).
    if (limit.set())
        qputenv("PGCONNECT_TIMEOUT", QByteArray::number((limit.left().count() + 999) / 1000));
    HostSession session(korva_session_open(options.server.toUtf8().constData(), options.user.toUtf8().constData(),
                                           options.password.toUtf8().constData(), nullptr));
    if (!session)
        throw Error(limit.passed() ? limit.message() : QString::fromUtf8(korva_host_last_error()));
    return session;
}

int run(const host::HostOptions &options, const RunLimit &limit)
{
    HostSession session = openSession(options, limit);
    // An unattended run must end: past the limit its database work stops wherever it waits,
    // and the failure it then meets is this one.
    auto *dbSession = static_cast<db::Session *>(korva_session_handle(session.get()));
    std::optional<db::Watchdog> watchdog;
    if (limit.set()) {
        dbSession->setBusyWait(limit.left());
        watchdog.emplace(limit.left(), [dbSession, &limit] { dbSession->interrupt(limit.message()); });
    }
    writeSessionRows(session.get(), options);

    host::ModuleLibrary module = loadModule(options);
    check(module, module.DBSync(nullptr, korva_session_handle(session.get()), nullptr));
    int status = 0;
    if (!options.reportArguments.isEmpty()) {
        std::vector<QByteArray> bytes;
        for (const QString &arg : options.reportArguments)
            bytes.push_back(arg.toLocal8Bit());
        std::vector<const char *> argv;
        for (const QByteArray &b : bytes)
            argv.push_back(b.constData());
        status = module.KorvaReportPdf(int(argv.size()), argv.data());
        if (status < 0)
            throw Error(module.lastError());
    } else if (options.nonModal) {
        check(module, module.Ex_F_RAnaliticoCompra(nullptr, 0));
        // The window lives in the module; the host's loop runs it until it is closed.
        QApplication::exec();
    } else {
        check(module, module.Ex_F_RAnaliticoCompra(nullptr, 1));
    }
    check(module, module.LibExit());
    return status;
}

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer started;
    started.start();
    QCoreApplication::setApplicationName(QStringLiteral("korva-host"));
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
        // Qt reads the arguments as UTF-8: any other byte would become another file's name.
        if (arguments.last().toLocal8Bit() != argv[i]) {
            printProgramMessage(QStringLiteral("the argument \"%1\" is not UTF-8 text and cannot be used as given")
                                    .arg(arguments.last()));
            return kUsageError;
        }
    }
    std::optional<host::HostOptions> options;
    try {
        QString error;
        options = host::HostOptions::parse(arguments, error);
        if (!options) {
            printProgramMessage(error + QStringLiteral("\n'korva-host --help' lists the options"));
            return kUsageError;
        }
    } catch (const std::exception &failure) {
        printProgramMessage(QString::fromUtf8(failure.what()));
        return kFailed;
    }
    if (options->help) {
        std::fputs(host::HostOptions::usage(), stdout);
        return 0;
    }
    if (options->windowless() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!hasDisplay()) {
        printProgramMessage(QStringLiteral("no display: give --report-pdf FILE or set DISPLAY"));
        return kFailed;
    }
    // Without a runtime folder (root, a scheduler) Qt warns on every run and makes one of its
    // own; a private one of this run keeps standard error for the host's own messages.
    std::unique_ptr<QTemporaryDir> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtime = std::make_unique<QTemporaryDir>();
        if (runtime->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    }
    QApplication app(argc, argv);
    try {
        return options->check ? runCheck(*options) : run(*options, RunLimit(options->timeoutSeconds, started));
    } catch (const std::exception &failure) {
        printProgramMessage(QString::fromUtf8(failure.what()));
        return kFailed;
    }
}
