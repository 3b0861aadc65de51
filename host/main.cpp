// korva-host: the demo host. Opens a session, leaves the module its session rows, loads the
// module, hands the session over and opens the report window (or runs the report to a PDF file).
#include "host/HostOptions.h"
#include "host/ModuleLibrary.h"
#include "host/korva_host.h"
#include "platform/core/Error.h"
#include "platform/db/Session.h"
#include "platform/db/SqlText.h"
#include "platform/db/Watchdog.h"
#include "server/StandIn.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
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

int run(const host::HostOptions &options)
{
    HostSession session(korva_session_open(options.server.toUtf8().constData(), options.user.toUtf8().constData(),
                                           options.password.toUtf8().constData(), nullptr));
    if (!session)
        throw Error(QString::fromUtf8(korva_host_last_error()));
    writeSessionRows(session.get(), options);

    host::ModuleLibrary module = loadModule(options);
    check(module, module.DBSync(nullptr, korva_session_handle(session.get()), nullptr));
    int status = 0;
    if (!options.reportArguments.isEmpty()) {
        // An unattended run must end: past the limit its database work stops, and the
        // failure it then meets is this one.
        auto *dbSession = static_cast<db::Session *>(korva_session_handle(session.get()));
        std::optional<db::Watchdog> watchdog;
        if (options.timeoutSeconds > 0)
            watchdog.emplace(std::chrono::seconds(options.timeoutSeconds), [dbSession, &options] {
                dbSession->interrupt(QStringLiteral("the report took longer than %1 s").arg(options.timeoutSeconds));
            });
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

// A report written to a file, and the check, show no window, so they need no display either.
bool showsNoWindow(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--report-pdf") == 0 || qstrcmp(argv[i], "--check") == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (showsNoWindow(argc, argv) && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a runtime folder (root, a scheduler) Qt warns on every run and makes one of its
    // own; a private one of this run keeps standard error for the host's own messages.
    std::unique_ptr<QTemporaryDir> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtime = std::make_unique<QTemporaryDir>();
        if (runtime->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    }
    QApplication app(argc, argv);
    QTextStream err(stderr);
    // Qt reads the arguments as UTF-8: any other byte would become another file's name.
    for (int i = 1; i < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]).toLocal8Bit() != argv[i]) {
            err << "korva-host: the argument \"" << QString::fromLocal8Bit(argv[i])
                << "\" is not UTF-8 text and cannot be used as given\n";
            return kUsageError;
        }
    }
    QString error;
    const std::optional<host::HostOptions> options = host::HostOptions::parse(app.arguments().mid(1), error);
    if (!options) {
        err << "korva-host: " << error << '\n' << host::HostOptions::usage();
        return kUsageError;
    }
    try {
        return options->check ? runCheck(*options) : run(*options);
    } catch (const std::exception &failure) {
        err << "korva-host: " << QString::fromUtf8(failure.what()) << '\n';
        return kFailed;
    }
}
